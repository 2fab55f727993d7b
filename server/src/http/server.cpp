// Transport: the only translation unit that sees Beast. Listener -> session per connection on one
// network thread -> App::handle(request) on the handler pool -> answer on the session's thread; a
// deadline on every read, a body limit per route.
#include "http/server.hpp"

#include <array>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <memory>
#include <vector>
#include <thread>

#include "common/log.hpp"

namespace norbela::http {
namespace {

namespace beast = boost::beast;
namespace bhttp = beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;

struct Shared {
    App& app;
    std::chrono::seconds readTimeout;
    net::thread_pool& workers;  // handlers block on the store: they run here, not on the I/O threads
    std::atomic<int> sessions{0};
    std::atomic<bool> stopping{false};
};

class Session : public std::enable_shared_from_this<Session> {
public:
    Session(tcp::socket&& s, Shared& shared) : stream_(std::move(s)), shared_(shared) { ++shared_.sessions; }
    ~Session() { --shared_.sessions; }

    void start() {
        net::dispatch(stream_.get_executor(), beast::bind_front_handler(&Session::doRead, shared_from_this()));
    }

private:
    void doRead() {
        parser_.emplace();
        parser_->header_limit(16 * 1024);
        // The parser checks a Content-Length against its limit as soon as the header ends, before the
        // route is known: the limit of the route is applied in onHeader instead.
        parser_->body_limit(boost::none);
        stream_.expires_after(shared_.readTimeout);
        bhttp::async_read_header(stream_, buffer_, *parser_,
                                 beast::bind_front_handler(&Session::onHeader, shared_from_this()));
    }

    void onHeader(beast::error_code ec, std::size_t) {
        if (ec) return onReadError(ec);
        const auto& h = parser_->get();
        auto limit = shared_.app.bodyLimit(std::string_view(h.method_string()), std::string_view(h.target()));
        // A declared length is refused before any of the body is read; a chunked body as it arrives.
        if (auto length = parser_->content_length(); length && *length > limit)
            return onReadError(bhttp::error::body_limit);
        parser_->body_limit(limit);
        bhttp::async_read(stream_, buffer_, *parser_, beast::bind_front_handler(&Session::onRead, shared_from_this()));
    }

    void onReadError(beast::error_code ec) {
        if (ec == bhttp::error::end_of_stream || ec == beast::error::timeout || ec == net::error::connection_reset ||
            ec == net::error::eof || ec == net::error::operation_aborted)
            return close();
        if (ec == bhttp::error::body_limit) {
            const auto& h = parser_->get();
            auto target = std::string_view(h.target());
            log::access(std::string_view(h.method_string()), target.substr(0, target.find('?')), 413, 0);
            return sendError(413, "La requête est trop volumineuse.", false);
        }
        if (ec == bhttp::error::header_limit) return sendError(431, "En-têtes de requête trop volumineux.");
        return sendError(400, "Requête HTTP invalide.");
    }

    void onRead(beast::error_code ec, std::size_t) {
        if (ec) return onReadError(ec);
        auto start = std::chrono::steady_clock::now();
        auto msg = parser_->release();
        Request req;
        req.method = std::string(msg.method_string());
        req.target = std::string(msg.target());
        req.body = std::move(msg.body());
        for (const auto& f : msg) {
            std::string name(f.name_string());
            for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            req.headers.push_back({std::move(name), std::string(f.value())});
        }
        if (remote_.empty()) {
            beast::error_code rec;
            auto ep = stream_.socket().remote_endpoint(rec);
            remote_ = rec ? std::string("-") : ep.address().to_string();
        }
        req.remote = remote_;
        bool keep = msg.keep_alive() && !shared_.stopping;
        unsigned version = msg.version();
        // An answer that needs no store access is given here instead of queueing behind the handlers.
        if (auto res = shared_.app.answerAtOnce(req)) {
            auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            log::access(req.method, req.logPath, res->status, ms);
            return send(std::move(*res), keep, version, false);
        }
        net::post(shared_.workers, [self = shared_from_this(), req = std::move(req), start, keep, version]() mutable {
            Response res = self->shared_.app.handle(req);
            auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            // logPath is set by the application (never with the query string, never a secret).
            log::access(req.method, req.logPath.empty() ? std::string_view("-") : std::string_view(req.logPath),
                        res.status, ms);
            bool head = req.method == "HEAD";
            net::post(self->stream_.get_executor(), [self, res = std::move(res), keep, version, head]() mutable {
                self->send(std::move(res), keep && !self->shared_.stopping, version, head);
            });
        });
    }

    void sendError(int status, std::string_view message, bool logIt = true) {
        Response r;
        r.status = status;
        r.contentType = "application/json; charset=utf-8";
        r.body = std::string(R"({"message":")") + std::string(message) + "\"}";
        if (logIt) log::access("-", "-", status, 0);
        linger_ = true;
        send(std::move(r), false, 11, false);
    }

    void send(Response&& r, bool keepAlive, unsigned version, bool head) {
        auto res = std::make_shared<bhttp::response<bhttp::string_body>>();
        res->version(version);
        res->result(static_cast<unsigned>(r.status));
        res->set(bhttp::field::content_type, r.contentType);
        for (auto& h : r.headers) res->set(h.name, h.value);
        res->keep_alive(keepAlive);
        auto len = r.body.size();
        if (!head) res->body() = std::move(r.body);
        res->content_length(len);
        res_ = res;
        bhttp::async_write(stream_, *res,
                           [self = shared_from_this(), keepAlive](beast::error_code ec, std::size_t) {
                               self->res_.reset();
                               if (ec || !keepAlive) return self->close();
                               self->doRead();
                           });
    }

    void close() {
        beast::error_code ec;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
        if (linger_) {
            // The client may still be sending a refused body: read and drop it for a moment, so that
            // closing does not reset the connection before the client reads our answer.
            linger_ = false;
            stream_.expires_after(std::chrono::seconds(2));
            return drain();
        }
        stream_.socket().close(ec);
    }

    void drain() {
        stream_.async_read_some(net::buffer(discard_), [self = shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec) {
                beast::error_code ignored;
                self->stream_.socket().close(ignored);
                return;
            }
            self->drain();
        });
    }

    beast::tcp_stream stream_;
    beast::flat_buffer buffer_;
    std::optional<bhttp::request_parser<bhttp::string_body>> parser_;
    std::shared_ptr<void> res_;
    Shared& shared_;
    bool linger_ = false;
    std::string remote_;
    std::array<char, 16384> discard_{};
};

// One io_context per network thread: each connection lives on one thread, and the threads share no
// scheduler queue. The acceptor deals the connections out in turn.
using Contexts = std::vector<std::unique_ptr<net::io_context>>;

class Listener : public std::enable_shared_from_this<Listener> {
public:
    Listener(Contexts& contexts, tcp::endpoint ep, Shared& shared)
        : contexts_(contexts), acceptor_(*contexts.front()), shared_(shared) {
        acceptor_.open(ep.protocol());
        acceptor_.set_option(net::socket_base::reuse_address(true));
        acceptor_.bind(ep);
        acceptor_.listen(net::socket_base::max_listen_connections);
    }
    unsigned short port() const { return acceptor_.local_endpoint().port(); }
    void start() { doAccept(); }
    void stop() {
        net::post(acceptor_.get_executor(), [self = shared_from_this()] {
            beast::error_code ec;
            self->acceptor_.close(ec);
        });
    }

private:
    void doAccept() {
        auto& home = *contexts_[next_++ % contexts_.size()];
        acceptor_.async_accept(home, [self = shared_from_this()](beast::error_code ec, tcp::socket s) {
            if (ec) {
                if (!self->acceptor_.is_open()) return;
            } else {
                s.set_option(tcp::no_delay(true), ec);
                std::make_shared<Session>(std::move(s), self->shared_)->start();  // on the socket's own thread
            }
            self->doAccept();
        });
    }
    Contexts& contexts_;
    tcp::acceptor acceptor_;
    Shared& shared_;
    std::size_t next_ = 0;
};

}  // namespace

int serve(App& app, const Settings& settings, const std::function<void(unsigned short)>& ready) {
    auto colon = settings.listen.rfind(':');
    if (colon == std::string::npos) {
        log::error("adresse d'écoute invalide : " + settings.listen);
        return 2;
    }
    std::string host = settings.listen.substr(0, colon);
    if (host.size() > 2 && host.front() == '[') host = host.substr(1, host.size() - 2);
    beast::error_code ec;
    auto address = net::ip::make_address(host, ec);
    if (ec) {
        log::error("adresse d'écoute invalide : " + settings.listen);
        return 2;
    }
    unsigned short port = static_cast<unsigned short>(std::stoi(settings.listen.substr(colon + 1)));
    int threads = settings.threads > 0 ? settings.threads : std::max(1u, std::thread::hardware_concurrency());
    int workerCount = settings.workers > 0 ? settings.workers : 4 * threads;
    // Declared before the io_context: sessions still queued in it are destroyed with it and use these.
    net::thread_pool workers(static_cast<std::size_t>(workerCount));
    Shared shared{app, std::chrono::seconds(settings.readTimeoutSeconds), workers};
    Contexts contexts;
    std::vector<net::executor_work_guard<net::io_context::executor_type>> busy;  // run() until stopped
    for (int i = 0; i < threads; ++i) {
        contexts.push_back(std::make_unique<net::io_context>(1));
        busy.push_back(net::make_work_guard(*contexts.back()));
    }
    auto& ioc = *contexts.front();  // signals and the shutdown timer
    auto stopAll = [&] {
        for (auto& c : contexts) c->stop();
    };
    std::shared_ptr<Listener> listener;
    try {
        listener = std::make_shared<Listener>(contexts, tcp::endpoint(address, port), shared);
    } catch (const std::exception& e) {
        log::error("écoute impossible sur " + settings.listen + " : " + e.what());
        return 1;
    }
    listener->start();
    net::signal_set signals(ioc, SIGINT, SIGTERM);
    net::steady_timer drain(ioc);
    std::function<void(int)> waitDrain = [&](int left) {
        if (shared.sessions == 0 || left == 0) return stopAll();
        drain.expires_after(std::chrono::milliseconds(100));
        drain.async_wait([&, left](beast::error_code) { waitDrain(left - 1); });
    };
    signals.async_wait([&](beast::error_code, int) {
        log::info("arrêt demandé : fin des requêtes en cours");
        shared.stopping = true;
        listener->stop();
        waitDrain(50);  // at most 5 s for idle keep-alive connections and requests in flight
    });
    log::info("serveur à l'écoute sur " + host + ":" + std::to_string(listener->port()) + " (" +
              std::to_string(threads) + " fils réseau, " + std::to_string(workerCount) + " fils de traitement)");
    if (ready) ready(listener->port());
    std::vector<std::thread> pool;
    for (int i = 1; i < threads; ++i) pool.emplace_back([&, i] { contexts[i]->run(); });
    ioc.run();
    for (auto& t : pool) t.join();
    workers.join();
    log::info("serveur arrêté");
    return 0;
}

}  // namespace norbela::http

