// Settings of the store's connections.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "store/store.hpp"

using namespace norbela;

// A commit answered to a client must survive a power cut: in WAL mode that takes synchronous=FULL
// (2) on every connection, NORMAL (1) only protects the database from corruption.
TEST(Store, SqliteSyncsEveryCommit) {
    auto dir = std::filesystem::temp_directory_path() / ("norbela-store-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    {
        auto db = store::open("sqlite:" + (dir / "t.db").string(), 2);
        for (int i = 0; i < 2; ++i) {
            auto c = db->acquire();
            EXPECT_EQ(c->one("PRAGMA journal_mode")->text(0), "wal");
            EXPECT_EQ(c->one("PRAGMA synchronous")->integer(0), 2);
        }
    }
    std::filesystem::remove_all(dir);
}
