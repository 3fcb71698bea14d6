#include "gui/explorer/ExplorerWorker.h"

#include <QMetaObject>
#include <QPointer>

namespace bitloom {

void ExplorerWorker::Outbox::Post(std::function<void()> call) const
{
    ExplorerWorker* worker = &worker_;
    const unsigned generation = generation_;
    // Queued to the worker's own thread (the window's); a call of a stopped
    // job finds a newer generation there and is dropped.
    QMetaObject::invokeMethod(
        worker,
        [worker, generation, call = std::move(call)] {
            if (worker->generation_.load() == generation)
                call();
        },
        Qt::QueuedConnection);
}

ExplorerWorker::ExplorerWorker(QObject* parent) : QObject(parent) {}

ExplorerWorker::~ExplorerWorker()
{
    Stop();
}

void ExplorerWorker::Start(Job job)
{
    Stop();
    const unsigned generation = generation_.load();
    running_ = true;
    thread_ = std::jthread([this, generation, job = std::move(job)](std::stop_token stop) {
        const Outbox outbox(*this, generation);
        try {
            job(stop, outbox);
        } catch (...) {
            // A job that fails (a dump gone under it) leaves what it found so
            // far; the window finds out the rest when it reads the dump itself.
        }
        outbox.Post([this] {
            running_ = false;
            emit Finished();
        });
    });
}

void ExplorerWorker::Stop()
{
    if (thread_.joinable()) {
        thread_.request_stop();
        thread_.join();
    }
    // Everything the old job posted is now of an old generation.
    generation_.fetch_add(1);
    running_ = false;
}

} // namespace bitloom
