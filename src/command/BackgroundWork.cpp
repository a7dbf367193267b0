#include "command/BackgroundWork.h"

#include "command/CommandContext.h"
#include "platform/RichEdit.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <exception>
#include <thread>

namespace {

bool running = false;

// The command editor as it was, whatever way the wait ends.
class BusyCommandEditor
{
public:
    explicit BusyCommandEditor(RichEdit& edit) : m_edit(edit), m_readOnly(edit.isReadOnly())
    {
        running = true;
        m_edit.setReadOnly(true);
    }
    ~BusyCommandEditor()
    {
        running = false;
        m_edit.setReadOnly(m_readOnly);
        m_edit.clearText();
    }
    void show(const QString& line)
    {
        m_edit.clearText();
        m_edit.addLine(line);
    }

private:
    RichEdit& m_edit;
    bool m_readOnly;
};

} // namespace

bool backgroundWorkRunning()
{
    return running;
}

void runInBackground(CommandContext& context, const QString& busyLine,
                     const std::function<void()>& work)
{
    BusyCommandEditor busy(context.commandEdit);
    busy.show(busyLine);
    QElapsedTimer elapsed;
    elapsed.start();
    QTimer seconds;
    seconds.setInterval(1000);
    QObject::connect(&seconds, &QTimer::timeout, [&] {
        busy.show(QStringLiteral("%1（%2 秒）").arg(busyLine).arg(elapsed.elapsed() / 1000));
    });
    seconds.start();

    QEventLoop loop;
    std::atomic<bool> done = false;
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        done = true;
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // What waited from before Enter is taken at once, however short the work.
    loop.processEvents(QEventLoop::AllEvents);
    // A quit of the whole program also ends this loop: the work is still waited for.
    if (!done)
        loop.exec();
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
}
