#pragma once
// A small HTTP server on the loopback interface for the updater tests: it answers each GET from a
// table of replies (status, headers, body) and then closes the connection.
#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QPair>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

struct HttpReply {
    int status = 200;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    bool send_length = true;
    // Announced length when larger than the body: the connection closes early, as on a cut download.
    qint64 announced_length = -1;
    // Leaves the connection open after the body, as a server still sending would.
    bool keep_open = false;
};

class LocalHttpServer : public QTcpServer {
public:
    LocalHttpServer()
    {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                auto* buffer = new QByteArray;
                connect(socket, &QTcpSocket::disconnected, socket, [socket, buffer] {
                    delete buffer;
                    socket->deleteLater();
                });
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                    buffer->append(socket->readAll());
                    if (!buffer->contains("\r\n\r\n"))
                        return;
                    const QList<QByteArray> request_line = buffer->left(buffer->indexOf("\r\n")).split(' ');
                    buffer->clear();
                    const QString path = request_line.size() > 1 ? QString::fromUtf8(request_line[1]) : QString();
                    requests.append(path);
                    answer(socket, replies.value(path, HttpReply{404, "not found", {}, true, -1, false}));
                });
            }
        });
    }

    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }
    QString authority() const { return QStringLiteral("127.0.0.1:%1").arg(serverPort()); }

    QMap<QString, HttpReply> replies;
    QStringList requests;

private:
    static void answer(QTcpSocket* socket, const HttpReply& reply)
    {
        QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + " X\r\nConnection: close\r\n";
        for (const auto& [name, value] : reply.headers)
            head += name + ": " + value + "\r\n";
        if (reply.send_length)
            head += "Content-Length: " + QByteArray::number(reply.announced_length >= 0 ? reply.announced_length : reply.body.size()) + "\r\n";
        socket->write(head + "\r\n" + reply.body);
        socket->flush();
        if (!reply.keep_open)
            socket->disconnectFromHost();
    }
};
