// The ceiling of the server benchmarks: the smallest HTTP server of the same stack (Boost.Beast), one
// fixed JSON answer, keep-alive, one io_context per thread. What the real server adds on top of it
// (routing, the handler pool, the access log) is what the benchmarks compare against it.
// Usage: beast_ceiling PORT [THREADS]
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <thread>
#include <vector>

namespace net = boost::asio;
namespace beast = boost::beast;
namespace bhttp = beast::http;
using tcp = net::ip::tcp;

namespace {

class Session : public std::enable_shared_from_this<Session> {
public:
    explicit Session(tcp::socket s) : stream_(std::move(s)) {}
    void read() {
        request_ = {};
        bhttp::async_read(stream_, buffer_, request_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            if (!ec) self->answer();
        });
    }

private:
    void answer() {
        auto res = std::make_shared<bhttp::response<bhttp::string_body>>(bhttp::status::ok, request_.version());
        res->set(bhttp::field::content_type, "application/json; charset=utf-8");
        res->keep_alive(request_.keep_alive());
        res->body() = R"({"status":"ok"})";
        res->prepare_payload();
        bhttp::async_write(stream_, *res, [self = shared_from_this(), res](beast::error_code ec, std::size_t) {
            if (!ec && res->keep_alive()) self->read();
        });
    }
    beast::tcp_stream stream_;
    beast::flat_buffer buffer_;
    bhttp::request<bhttp::string_body> request_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: beast_ceiling PORT [THREADS]\n";
        return 2;
    }
    auto port = static_cast<unsigned short>(std::atoi(argv[1]));
    unsigned threads = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : std::thread::hardware_concurrency();
    std::vector<std::unique_ptr<net::io_context>> contexts;
    std::vector<net::executor_work_guard<net::io_context::executor_type>> busy;
    for (unsigned i = 0; i < std::max(1u, threads); ++i) {
        contexts.push_back(std::make_unique<net::io_context>(1));
        busy.push_back(net::make_work_guard(*contexts.back()));
    }
    tcp::acceptor acceptor(*contexts[0], {net::ip::make_address("127.0.0.1"), port});
    std::size_t next = 0;
    std::function<void()> accept = [&] {
        auto* target = contexts[next++ % contexts.size()].get();
        acceptor.async_accept(*target, [&, target](beast::error_code ec, tcp::socket s) {
            if (!ec) {
                s.set_option(tcp::no_delay(true));
                // The socket belongs to its own context: its session starts on that context's thread.
                auto session = std::make_shared<Session>(std::move(s));
                net::post(*target, [session] { session->read(); });
            }
            accept();
        });
    };
    accept();
    std::vector<std::thread> running;
    for (std::size_t i = 1; i < contexts.size(); ++i) running.emplace_back([&, i] { contexts[i]->run(); });
    contexts[0]->run();
    for (auto& t : running) t.join();
}
