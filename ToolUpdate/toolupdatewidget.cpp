#include "toolupdatewidget.h"

#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

ToolUpdateWidget::ToolUpdateWidget(std::function<QStringList()> tool_list_callback, const QString& resource_path,
                                   QWidget* parent)
    : QWidget(parent), m_tool_list_callback(std::move(tool_list_callback)), m_resource_path(resource_path)
{
    auto* layout = new QVBoxLayout(this);

    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Canal: "), this));
    m_channel = new QComboBox(this);
    m_channel->addItems({QStringLiteral("Stable"), QStringLiteral("Canary")});
    m_channel->setCurrentIndex(0);
    m_channel->setToolTip(QStringLiteral("Stable: Last official release\n"
                                         "Canary: Last version build, latest development but contains bug"));
    row->addWidget(m_channel);
    m_download_button = new QPushButton(this);
    m_download_button->setIcon(QIcon(QDir(m_resource_path).filePath(QStringLiteral("download.ico"))));
    m_download_button->setIconSize(QSize(30, 30));
    m_download_button->setFixedSize(40, 40);
    m_download_button->setToolTip(QStringLiteral("Download all tools"));
    connect(m_download_button, &QPushButton::clicked, this, &ToolUpdateWidget::install_click);
    row->addWidget(m_download_button);
    layout->addLayout(row);

    m_progress = new QProgressBar(this);
    m_progress->setFormat(QStringLiteral("Full installation status"));
    m_progress->setAlignment(Qt::AlignCenter);
    m_progress->hide();
    layout->addWidget(m_progress);

    m_progress_current_download = new QProgressBar(this);
    m_progress_current_download->setFormat(QStringLiteral("Current download status"));
    m_progress_current_download->setAlignment(Qt::AlignCenter);
    m_progress_current_download->hide();
    layout->addWidget(m_progress_current_download);

    layout->addStretch(1);
}

void ToolUpdateWidget::install_click()
{
    const QStringList tools = m_tool_list_callback ? m_tool_list_callback() : QStringList();
    if (tools.isEmpty()) {
        QMessageBox::information(this, QStringLiteral("No program selected"),
                                 QStringLiteral("Please select the program you want to update"));
        return;
    }
    // No release source is configured in this build, so say so instead of pretending to download.
    QMessageBox::information(this, QStringLiteral("Tool update"),
                             QStringLiteral("No release address configured for ") + tools.join(QStringLiteral(", ")));
}
