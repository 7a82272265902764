// The host's RTP receive helper (see host/rtp_speeder.h). One receive thread
// serves every channel: the registry lock is held while it works on a
// session, which is what lets unregister promise that the thread is done
// with the session when it returns.
#include "host/rtp_speeder.h"
#include "host_runtime/rtp_receive/stand_in_rtp_speeder.h"
#include "host_runtime/rtp_receive/wire_sequence_gaps.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "host/log.h"
#include "rtppacket.h"
#include "rtpsession.h"
#include "rtpudpv4transmitter.h"

namespace {

// Queues made at most. The speeder keys its queues by whatever channel id it
// is given (tests use ids such as 9903) and keeps each for the life of the
// process, so this bounds their memory (a MiB each) rather than naming the
// recorder's channels (HOST_CHANNEL_COUNT), which it leaves room beyond.
constexpr size_t kMaxChannels = 512;
constexpr int kEpollBatch = 64;
// Quiet sessions are still polled this often so their receiver reports go out.
constexpr int kIdlePollMs = 250;
// At most one log line per drop reason and channel in this time.
constexpr long long kDropLogIntervalMs = 10000;

// kCount is not a reason but the size of the log-time array in Registration, so new reasons go
// before it.
enum class Drop { kNone, kOverflow, kOversized, kForeignSsrc, kCount };

const char* drop_text(Drop d) {
    switch (d) {
        case Drop::kOverflow: return "queue full (reader behind), oldest dropped for";
        case Drop::kOversized: return "payload longer than the queue's slots";
        case Drop::kForeignSsrc: return "packet of another sender";
        default: return "";
    }
}

// Monotonic, so setting the system clock disturbs neither the log interval nor the sender switch.
// 12 s and 345678901 ns give 12345.
long long now_ms() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Bounded ring of payloads of one channel; the reader and the receive thread
// meet here only.
class ChannelQueue {
public:
    ChannelQueue() : slots_(RTP_SPEEDER_QUEUE_PACKETS) {}

    void clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        head_ = count_ = 0;
    }

    // Called by the receive thread with mutex() held; answers what was dropped.
    Drop push_locked(const uint8_t* data, size_t length, uint16_t seq) {
        // Tested before the ring is touched, so an oversized payload doesn't push out an older
        // one.
        if (length > static_cast<size_t>(RTP_SPEEDER_MAX_PAYLOAD)) {
            ++stats_.oversized;
            return Drop::kOversized;
        }
        Drop dropped = Drop::kNone;
        // In a full ring the head moves on and the count falls by one, so the slot computed below
        // is the one just freed. With 4 slots and head 1, head becomes 2, count 3, and (2 + 3) % 4
        // is 1 again. kOverflow thus speaks of the oldest payload; the new one is still queued.
        if (count_ == slots_.size()) {
            head_ = (head_ + 1) % slots_.size();
            --count_;
            ++stats_.overflowed;
            dropped = Drop::kOverflow;
        }
        Slot& s = slots_[(head_ + count_) % slots_.size()];
        std::memcpy(s.data, data, length);
        s.length = static_cast<uint16_t>(length);
        s.seq = seq;
        ++count_;
        ++stats_.queued;
        return dropped;
    }

    int pop(unsigned char* buf, int len, unsigned int& seq) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (count_ == 0) return 0;
        Slot& s = slots_[head_];
        // The payload leaves the ring before buf is checked, so one that doesn't fit is lost with
        // -1 and the next call gets the one after it.
        head_ = (head_ + 1) % slots_.size();
        --count_;
        if (!buf || len < 0 || s.length > len) return -1;
        std::memcpy(buf, s.data, s.length);
        seq = s.seq;
        return s.length;
    }

    int wait(int timeout_ms) {
        std::unique_lock<std::mutex> lock(mutex_);
        // The predicate is tested before sleeping and after a wake-up, so data already queued
        // answers at once and a spurious wake-up isn't taken for data. A negative timeout counts
        // as 0.
        bool ready = ready_.wait_for(lock, std::chrono::milliseconds(timeout_ms > 0 ? timeout_ms : 0),
                                     [this] { return count_ > 0; });
        return ready ? 1 : 0;
    }

    // Lent out so that drain can queue a whole batch, and rtp_speeder_get_stats copy the counters,
    // under one hold. stats() is to be used only with it held.
    std::mutex& mutex() { return mutex_; }
    void notify() { ready_.notify_all(); }
    rtp_speeder_stats_st& stats() { return stats_; }

private:
    struct Slot {
        uint8_t data[RTP_SPEEDER_MAX_PAYLOAD];
        uint16_t length;
        uint16_t seq;
    };
    std::mutex mutex_;
    std::condition_variable ready_;
    std::vector<Slot> slots_;
    size_t head_ = 0, count_ = 0;
    rtp_speeder_stats_st stats_{};
};

// One session watched for one channel. The session is borrowed: it has to be unregistered before
// it is destroyed, or drain would use a dead pointer. The queue belongs to Speeder and outlives
// the registration.
struct Registration {
    int channel;
    jrtplib::RTPSession* session;
    int rtp_fd, rtcp_fd;
    ChannelQueue* queue;
    bool has_ssrc = false;
    uint32_t ssrc = 0;
    long long last_packet_ms = 0;
    long long last_drop_log_ms[static_cast<int>(Drop::kCount)] = {};
};

// One line per reason and interval, naming the packet that was dropped.
void log_drop(Registration& r, Drop d, const jrtplib::RTPPacket& p, long long now) {
    // A last of 0 means this reason was not logged yet, so the first drop is reported at once.
    // After a line at 5000 ms, drops up to 14999 are only counted and one at 15000 is logged.
    long long& last = r.last_drop_log_ms[static_cast<int>(d)];
    if (d == Drop::kNone || (last != 0 && now - last < kDropLogIntervalMs)) return;
    last = now;
    const rtp_speeder_stats_st& st = r.queue->stats();
    unsigned long long total = d == Drop::kOverflow    ? st.overflowed
                               : d == Drop::kOversized ? st.oversized
                                                       : st.foreign_ssrc;
    log_Debug("rtp_speeder(%d): %s: ssrc %08x seq %u ts %u payload %zu bytes, %llu so far", r.channel, drop_text(d),
              p.GetSSRC(), static_cast<unsigned>(p.GetSequenceNumber()), p.GetTimestamp(), p.GetPayloadLength(), total);
}

// Owns the queues, the registrations and the receive thread. Locks nest in one order: registry_
// first, then queues_mutex_ or a queue's own mutex; taking registry_ while holding either of those
// could deadlock.
class Speeder {
public:
    ~Speeder() { stop(); }

    int init(int channel) {
        std::lock_guard<std::mutex> lock(registry_);
        {
            std::lock_guard<std::mutex> map_lock(queues_mutex_);
            // The limit applies to new ids only. A channel that already has a queue keeps it, with
            // its payloads and counters.
            if (!queues_.count(channel)) {
                if (queues_.size() >= kMaxChannels) return -1;
                queues_[channel] = std::make_unique<ChannelQueue>();
            }
        }
        return start_locked() ? 0 : -1;
    }

    int add(int channel, jrtplib::RTPSession* session) {
        if (!session) return -1;
        ChannelQueue* q = queue(channel);
        std::lock_guard<std::mutex> lock(registry_);
        if (!q || epoll_fd_ < 0) return -1;
        jrtplib::RTPTransmissionInfo* info = session->GetTransmissionInfo();
        if (!info) return -1;
        int rtp_fd = -1, rtcp_fd = -1;
        if (info->GetTransmissionProtocol() == jrtplib::RTPTransmitter::IPv4UDPProto) {
            auto* udp = static_cast<jrtplib::RTPUDPv4TransmissionInfo*>(info);
            rtp_fd = udp->GetRTPSocket();
            rtcp_fd = udp->GetRTCPSocket();
        }
        // The info object has to be released through the session, which is done once the
        // descriptors are copied out.
        session->DeleteTransmissionInfo(info);
        if (rtp_fd < 0) return -1;
        // Keys start at 1, since 0 marks the wake descriptor, and aren't reused: an event fetched
        // just before its session was removed finds no registration, even if a new session has the
        // same descriptor number.
        uint64_t key = ++next_key_;
        // Both sockets carry the session's key, so either one leads to the same drain. One socket
        // used for RTP and RTCP is added once, because epoll refuses a descriptor it already
        // holds.
        if (!watch(rtp_fd, key) || (rtcp_fd >= 0 && rtcp_fd != rtp_fd && !watch(rtcp_fd, key))) {
            epoll_ctl(epoll_fd_, EPOLL_CTL_DEL, rtp_fd, nullptr);
            return -1;
        }
        // Payloads left by an earlier session are dropped before the new one can deliver; the
        // receive thread is held off by registry_.
        q->clear();
        registrations_[key] = Registration{channel, session, rtp_fd, rtcp_fd, q};
        return 0;
    }

    int remove(int channel, jrtplib::RTPSession* session) {
        std::lock_guard<std::mutex> lock(registry_);
        int removed = 0;
        for (auto it = registrations_.begin(); it != registrations_.end();) {
            if (it->second.channel == channel && it->second.session == session) {
                epoll_ctl(epoll_fd_, EPOLL_CTL_DEL, it->second.rtp_fd, nullptr);
                if (it->second.rtcp_fd >= 0) epoll_ctl(epoll_fd_, EPOLL_CTL_DEL, it->second.rtcp_fd, nullptr);
                it = registrations_.erase(it);
                ++removed;
            } else {
                ++it;
            }
        }
        return removed ? 0 : -1;
    }

    // Queues are never removed, so the pointer stays valid; the map has its own
    // lock so that readers never wait behind the receive thread's work.
    ChannelQueue* queue(int channel) {
        std::lock_guard<std::mutex> lock(queues_mutex_);
        auto q = queues_.find(channel);
        return q == queues_.end() ? nullptr : q->second.get();
    }

private:
    bool watch(int fd, uint64_t key) {
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.u64 = key;
        return epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, fd, &ev) == 0;
    }

    bool start_locked() {
        if (thread_.joinable()) return true;
        epoll_fd_ = epoll_create1(EPOLL_CLOEXEC);
        wake_fd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        if (epoll_fd_ < 0 || wake_fd_ < 0 || !watch(wake_fd_, 0)) {
            close_fds();
            return false;
        }
        stopping_ = false;
        thread_ = std::thread(&Speeder::run, this);
        return true;
    }

    void stop() {
        // The flag is set before the wake-up, so the thread sees it when epoll_wait returns.
        // registry_ must not be held here, as run needs it to finish its round. The descriptors
        // are closed after the join because run still waits on one.
        stopping_ = true;
        if (wake_fd_ >= 0) {
            uint64_t one = 1;
            ssize_t ignored = write(wake_fd_, &one, sizeof one);
            (void)ignored;
        }
        if (thread_.joinable()) thread_.join();
        close_fds();
    }

    void close_fds() {
        if (epoll_fd_ >= 0) close(epoll_fd_);
        if (wake_fd_ >= 0) close(wake_fd_);
        epoll_fd_ = wake_fd_ = -1;
    }

    // Takes what the session has received into its channel's queue.
    void drain(Registration& r) {
        jrtplib::RTPSession* s = r.session;
        // Reading the sockets happens before the queue is locked, so a reader isn't kept waiting
        // by it.
        s->Poll();
        long long now = now_ms();
        bool pushed = false;
        {
            std::lock_guard<std::mutex> lock(r.queue->mutex());
            s->BeginDataAccess();
            if (s->GotoFirstSourceWithData()) {
                do {
                    while (jrtplib::RTPPacket* p = s->GetNextPacket()) {
                        Drop dropped = Drop::kForeignSsrc;
                        if (accept_sender(r, p->GetSSRC(), now)) {
                            // Reported before queuing, so payloads dropped below as oversized or
                            // overflowing don't look like network loss.
                            wire_sequence_seen(r.channel, p->GetSequenceNumber());
                            dropped = r.queue->push_locked(p->GetPayloadData(), p->GetPayloadLength(),
                                                           p->GetSequenceNumber());
                            // An overflow still queued the new payload, so among accepted packets
                            // only kOversized leaves a reader nothing to wake for.
                            pushed = pushed || dropped != Drop::kOversized;
                        } else {
                            ++r.queue->stats().foreign_ssrc;
                        }
                        log_drop(r, dropped, *p, now);
                        s->DeletePacket(p);
                    }
                } while (s->GotoNextSourceWithData());
            }
            s->EndDataAccess();
        }
        if (pushed) r.queue->notify();
    }

    // Holds on to the first sender seen until it has been silent for longer than
    // RTP_SPEEDER_SSRC_SWITCH_MS. Refused packets don't renew last_packet_ms, so a second sender
    // can take over one millisecond past that limit, and the first is then the foreign one.
    static bool accept_sender(Registration& r, uint32_t ssrc, long long now) {
        if (!r.has_ssrc || r.ssrc == ssrc || now - r.last_packet_ms > RTP_SPEEDER_SSRC_SWITCH_MS) {
            r.has_ssrc = true;
            r.ssrc = ssrc;
            r.last_packet_ms = now;
            return true;
        }
        return false;
    }

    void run() {
        epoll_event events[kEpollBatch];
        long long last_idle_poll = now_ms();
        std::vector<uint64_t> ready;
        ready.reserve(kEpollBatch);
        while (!stopping_) {
            // Waits without registry_, so sessions can be added and removed meanwhile. A failure,
            // such as an interrupted wait, gives a negative n and the loop below is skipped.
            int n = epoll_wait(epoll_fd_, events, kEpollBatch, kIdlePollMs);
            ready.clear();
            for (int i = 0; i < n; ++i)
                if (events[i].data.u64 != 0) ready.push_back(events[i].data.u64);
            std::lock_guard<std::mutex> lock(registry_);
            for (uint64_t key : ready) {
                auto it = registrations_.find(key);
                if (it != registrations_.end()) drain(it->second);
            }
            long long now = now_ms();
            // Busy sockets make epoll_wait return early, so its time-out alone wouldn't reach the
            // quiet sessions. After a full poll at 1000 ms, rounds at 1100 and 1249 skip this and
            // one at 1250 drains every registration.
            if (now - last_idle_poll >= kIdlePollMs) {
                last_idle_poll = now;
                for (auto& entry : registrations_) drain(entry.second);
            }
        }
    }

    std::mutex registry_;
    std::mutex queues_mutex_;
    std::map<int, std::unique_ptr<ChannelQueue>> queues_;
    std::map<uint64_t, Registration> registrations_;
    uint64_t next_key_ = 0;
    int epoll_fd_ = -1, wake_fd_ = -1;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

std::atomic<int> g_init_answer{0};

Speeder& speeder() {
    static Speeder instance;
    return instance;
}

}  // namespace

int rtp_speeder_init(int nvr_channel_id) {
    // Loaded once, so the value tested is the value returned.
    const int refused = g_init_answer.load();
    return refused != 0 ? refused : speeder().init(nvr_channel_id);
}

void rtp_speeder_set_init_answer(int answer) { g_init_answer = answer; }

int rtp_speeder_register(int nvr_channel_id, jrtplib::RTPSession* session, int) {
    return speeder().add(nvr_channel_id, session);
}

int rtp_speeder_unregister(int nvr_channel_id, jrtplib::RTPSession* session, int) {
    return speeder().remove(nvr_channel_id, session);
}

int rtp_speeder_get_data(int nvr_channel_id, unsigned char* buf, int len, unsigned int& seq, int) {
    ChannelQueue* q = speeder().queue(nvr_channel_id);
    return q ? q->pop(buf, len, seq) : -1;
}

int rtp_speeder_wait(int nvr_channel_id, int timeout_ms) {
    ChannelQueue* q = speeder().queue(nvr_channel_id);
    return q ? q->wait(timeout_ms) : -1;
}

int rtp_speeder_get_stats(int nvr_channel_id, rtp_speeder_stats_st* out) {
    ChannelQueue* q = speeder().queue(nvr_channel_id);
    if (!q || !out) return -1;
    std::lock_guard<std::mutex> lock(q->mutex());
    *out = q->stats();
    return 0;
}
