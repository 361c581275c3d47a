#pragma once
// Subcommands of kelvorn-cli: each is a small class owning its options and a run().
// A command registers itself with a static CliRegistrar in its own source file.
#include "quillanelog.h"

#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class GameData;

struct CliContext {
    QString quillane_path = QStringLiteral("Quillane");
    QString resource_path = QStringLiteral("Resources");
    // The store is built on first use, so commands that need none don't read resources.
    GameData& game_data();
    ~CliContext();

private:
    std::unique_ptr<GameData> m_game_data;
};

// Raised by a command for a usage error (wrong number of arguments, bad option value): exit status 2.
class CliUsageError : public std::runtime_error {
public:
    explicit CliUsageError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

class CliCommand {
public:
    virtual ~CliCommand() = default;
    virtual QString group() const = 0;
    virtual QString name() const = 0;
    virtual QString description() const = 0;
    // Positional arguments shown in the help ("HEX", "FILE SECTION" ...).
    virtual QString arguments_syntax() const = 0;
    // Exact number of positional arguments, or -1 when the command checks them itself.
    virtual int positional_count() const = 0;
    virtual void add_options(QCommandLineParser& parser) { Q_UNUSED(parser); }
    // Returns the exit status; failures are exceptions (reported as "error: <message>", status 1).
    virtual int run(const QCommandLineParser& parser, const QStringList& args, CliContext& context) = 0;
};

class CliRegistry {
public:
    static CliRegistry& instance();
    void add(std::function<std::unique_ptr<CliCommand>()> factory) { m_factories.push_back(std::move(factory)); }
    std::vector<std::unique_ptr<CliCommand>> create_all() const;

private:
    std::vector<std::function<std::unique_ptr<CliCommand>()>> m_factories;
};

template <typename Command>
struct CliRegistrar {
    CliRegistrar()
    {
        CliRegistry::instance().add([] { return std::make_unique<Command>(); });
    }
};

// Output helpers: UTF-8 text on standard output / standard error.
void cli_out(const QString& text);
void cli_err(const QString& text);

// The data layers print their diagnostic lines on standard output. A command whose standard output
// carries data (JSON, code text) sends them to standard error while it decodes and renders.
class DiagnosticsOnStderr {
public:
    DiagnosticsOnStderr() : m_previous(quillane_set_log_stream(stderr)) {}
    ~DiagnosticsOnStderr() { quillane_set_log_stream(m_previous); }
    DiagnosticsOnStderr(const DiagnosticsOnStderr&) = delete;
    DiagnosticsOnStderr& operator=(const DiagnosticsOnStderr&) = delete;

private:
    std::FILE* m_previous;
};
