#pragma once

#include <QObject>

#include <atomic>
#include <functional>
#include <thread>

namespace bitloom {

// One background job at a time for the explorer: the strip's classification,
// the detect scores, the candidates. The job runs on its own thread and hands
// what it finds to the window's thread through Post, whose calls run there
// from the event loop, in order. Stop asks the job to end and waits for it;
// whatever it posted but the window has not yet run is dropped, so that the
// results of a dump never reach the view of the next one.
class ExplorerWorker final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExplorerWorker)

public:
    // What a job may do from its thread: post a call for the window's thread.
    class Outbox {
    public:
        Outbox(ExplorerWorker& worker, unsigned generation) : worker_(worker), generation_(generation) {}
        void Post(std::function<void()> call) const;

    private:
        ExplorerWorker& worker_;
        unsigned generation_;
    };
    using Job = std::function<void(std::stop_token stop, const Outbox& outbox)>;

    explicit ExplorerWorker(QObject* parent = nullptr);
    ~ExplorerWorker() override;

    // Stops the job running, if any, and starts job.
    void Start(Job job);
    // Asks the job to stop and waits until its thread has ended.
    void Stop();
    bool Running() const { return running_.load(); }

signals:
    // The job has ended (stopped or done); from the window's thread.
    void Finished();

private:
    std::jthread thread_;
    std::atomic<unsigned> generation_{0};
    std::atomic<bool> running_{false};
};

} // namespace bitloom
