#pragma once
// SIGTERM, SIGHUP and SIGINT (logging out, `kill`, Ctrl+C in the terminal
// it was started from) as a request to close the window: the handler only
// notes the signal, and the window thread hears of it in its event loop,
// where closing is safe. The previous handling comes back when it goes.

#include <QObject>
#include <QSocketNotifier>
#include <array>
#include <csignal>
#include <memory>

namespace kelvo::app {

class CEndingSignals final : public QObject {
    Q_OBJECT

public:
    explicit CEndingSignals(QObject* parent = nullptr);
    ~CEndingSignals() override;
    CEndingSignals(const CEndingSignals&) = delete;
    CEndingSignals& operator=(const CEndingSignals&) = delete;

    // False when the signals could not be watched (no pipe could be made).
    bool Watching() const { return m_notifier != nullptr; }

signals:
    void EndRequested(int signal);

private:
    void OnReadable();

    static constexpr std::array<int, 3> kSignals{SIGTERM, SIGHUP, SIGINT};
    std::array<struct sigaction, kSignals.size()> m_previous{};
    std::unique_ptr<QSocketNotifier> m_notifier;
};

}  // namespace kelvo::app
