#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/World.h"
#include "infra/MonoSingleton.h"
#include "platform/remote/LocalRemoteConfig.h"
#include "platform/remote/RemoteAddress.h"
#include "platform/remote/RemoteConfigService.h"
#include "platform/remote/ThreadFetcher.h"
#include "platform/remote/LocalHttpServer.h"
#include "platform/remote/TestCertificates.h"
#include "services/AdConfig.h"
#include "services/AdMediationManager.h"
#include "services/InterPacing.h"
#include "services/LocalMediation.h"
#include "services/RemoteConfigManager.h"
#include "support/SpecialFiles.h"

namespace fs = std::filesystem;
using platform::LocalRemoteConfig;
using platform::RemoteConfigOptions;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

int LogCount(const std::string& line) { return engine::Log::Count(line); }
// For lines whose end varies, such as the fetch time in "Remote data loaded and ready (last fetch
// time ". Searching backwards from position 0 can match at the very start only, so a message
// holding the prefix further in is not counted.
int LogCountStarting(const std::string& prefix) {
    int n = 0;
    for (const auto& e : engine::Log::Entries()) n += e.message.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
}

// The whole log, to show beside a failure.
std::string Logged() {
    std::string all;
    for (const auto& e : engine::Log::Entries()) all += e.message + "\n";
    return all;
}

class RemoteTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test servers are reached directly whatever proxy the machine has.
        ::setenv("no_proxy", "127.0.0.1,localhost", 1);
        ::unsetenv("SSL_CERT_FILE");
        SingletonRegistry::ResetAll();
        engine::Log::Clear();
        dir = fs::temp_directory_path() / ("sawdust_remote_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        manager = nullptr;
        world.reset();
        service.reset();
        SingletonRegistry::ResetAll();
        fs::remove_all(dir);
        ::unsetenv("SSL_CERT_FILE");
        ::unsetenv("http_proxy");
    }

    // The temporary stream is closed at the end of its statement, so the text is on disk before
    // the path is returned. An existing file of that name is replaced, and binary mode keeps the
    // bytes as given.
    std::string Write(const std::string& name, const std::string& text) {
        const fs::path p = dir / name;
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }

    // The game's arrangement: the service on the world's clock, installed, and the manager.
    void StartGame(const std::string& address, RemoteConfigOptions options = {}) {
        world = std::make_unique<engine::World>();
        service = platform::InstallRemoteConfig(*world, address, options);
        manager = RemoteConfigManager::Create(*world);
        // A tick of zero length lets the manager send its first fetch while the clock still reads
        // 0, which is why the retry times in the tests below count from 0.
        world->Tick(0.0f);
    }
    // Frames for this much simulated time, as they come, whatever the worker is doing.
    void Run(double seconds) {
        const double until = world->UnscaledTime() + seconds;
        while (world->UnscaledTime() < until) world->Tick(kFrame);
    }
    // Frames for this much simulated time, each waiting for a running read first, as the
    // headless game does.
    void Settle(double seconds) {
        const double until = world->UnscaledTime() + seconds;
        // Waiting before the tick means a finished read is picked up by that very frame, so the
        // number of frames does not depend on the machine's speed. With a server on hold this
        // blocks until the read times out; use Run() or plain ticks there.
        while (world->UnscaledTime() < until) {
            service->WaitForFetch();
            world->Tick(kFrame);
        }
    }

    fs::path dir;
    std::unique_ptr<engine::World> world;
    std::shared_ptr<LocalRemoteConfig> service;
    // Not deleted by the fixture. It stays null in the tests that drive the service or the address
    // functions without a game.
    RemoteConfigManager* manager = nullptr;
};

TEST(RemoteAddress, TakesPathsFileAndHttpOrHttpsAddresses) {
    const struct {
        const char* text;
        bool ok;
        const char* pathOrHost;
        int port;
        const char* target;
    } cases[] = {
        {"config.json", true, "config.json", 0, ""},
        {"/etc/sawdust/config.json", true, "/etc/sawdust/config.json", 0, ""},
        {"file:relative/c.json", true, "relative/c.json", 0, ""},
        {"file:/abs/c.json", true, "/abs/c.json", 0, ""},
        {"file:///abs/c.json", true, "/abs/c.json", 0, ""},
        {"file://localhost/abs/c.json", true, "/abs/c.json", 0, ""},
        {"http://127.0.0.1:8080/c.json?v=1", true, "127.0.0.1", 8080, "/c.json?v=1"},
        {"http://localhost:9", true, "localhost", 9, "/"},
        {"http://10.0.0.2/c", true, "10.0.0.2", 80, "/c"},
        {"https://127.0.0.1/c.json", true, "127.0.0.1", 443, "/c.json"},
        {"https://config.example.com:8443/game/pacing.json", true, "config.example.com", 8443, "/game/pacing.json"},
        {"http://example.com/c.json", true, "example.com", 80, "/c.json"},
        {"https://[::1]:4443/c", true, "[::1]", 4443, "/c"},
        {"file://server/c.json", false, "", 0, ""},
        {"file:", false, "", 0, ""},
        {"ftp://127.0.0.1/c.json", false, "", 0, ""},
        {"https://", false, "", 0, ""},
        {"https://user:secret@example.com/c", false, "", 0, ""},
        {"https://exa_mple.com/c", false, "", 0, ""},
        {"https://[::1/c", false, "", 0, ""},
        {"https://[::1]x/c", false, "", 0, ""},
        {"http://127.0.0.1:0/c", false, "", 0, ""},
        {"http://127.0.0.1:70000/c", false, "", 0, ""},
        {"http://127.0.0.1:/c", false, "", 0, ""},
        {"http://127.0.0.1/a b", false, "", 0, ""},
        {"http://127.0.0.1/a\r\nHost: x", false, "", 0, ""},
    };
    for (const auto& c : cases) {
        std::string error;
        const auto parsed = platform::ParseRemoteAddress(c.text, &error);
        ASSERT_EQ(parsed.has_value(), c.ok) << c.text << ": " << error;
        if (!c.ok) {
            EXPECT_FALSE(error.empty()) << c.text;
            continue;
        }
        if (parsed->kind == platform::RemoteAddress::Kind::File) {
            EXPECT_EQ(parsed->path, c.pathOrHost) << c.text;
        } else {
            EXPECT_EQ(parsed->host, c.pathOrHost) << c.text;
            EXPECT_EQ(parsed->port, c.port) << c.text;
            EXPECT_EQ(parsed->target, c.target) << c.text;
            EXPECT_EQ(parsed->url, c.text) << c.text;
            EXPECT_EQ(parsed->secure, std::string(c.text).rfind("https:", 0) == 0) << c.text;
        }
    }
}

TEST_F(RemoteTest, TheCommandLineWinsOverTheDataFolderWhoseBadFileIsIgnoredWithAWarning) {
    std::string warning;
    EXPECT_EQ(platform::ChooseRemoteConfigAddress("", dir.string(), &warning), "");
    EXPECT_EQ(warning, "") << "no file is the usual case";
    Write("remote_config.json", R"({"address": "file:/srv/c.json"})");
    EXPECT_EQ(platform::ChooseRemoteConfigAddress("", dir.string(), &warning), "file:/srv/c.json");
    EXPECT_EQ(platform::ChooseRemoteConfigAddress("other.json", dir.string(), &warning), "other.json");
    fs::create_directory(dir / "folder");
    EXPECT_EQ(platform::ChooseRemoteConfigAddress("", (dir / "folder").string(), &warning), "");
    const std::string inFolder = (dir / "folder" / "remote_config.json").string();
    for (const specialfiles::Special& s : specialfiles::Kinds()) { // none may block the start
        SCOPED_TRACE(s.name);
        ASSERT_TRUE(specialfiles::Make(inFolder, s.kind));
        std::string chosen = "unset";
        warning.clear();
        ASSERT_TRUE(specialfiles::FinishesInTime(
            [&] { chosen = platform::ChooseRemoteConfigAddress("", (dir / "folder").string(), &warning); }, inFolder))
            << "blocked on it";
        EXPECT_EQ(chosen, "");
        EXPECT_EQ(warning, inFolder + ": " + s.says + "; no remote configuration this run");
    }
    for (const char* bad : {R"({"address": 3})", "{", R"({"address": "ftp://x/c"})", "[]"}) {
        warning.clear();
        Write("remote_config.json", bad);
        EXPECT_EQ(platform::ChooseRemoteConfigAddress("", dir.string(), &warning), "") << bad;
        EXPECT_NE(warning.find("remote_config.json"), std::string::npos) << bad;
    }
}

TEST_F(RemoteTest, ADocumentServedOverHttpSetsBothPacingValues) {
    LocalHttpServer server;
    server.Serve200(R"({"Inter_Time": 120, "LevelPassedToShowInter": 2, "Unused": "x"})");
    StartGame(server.Url("/pacing.json"));
    Settle(0.1);
    EXPECT_TRUE(manager->Applied());
    EXPECT_EQ(InterPacing::Current().gapTimeInter, 120.0f);
    EXPECT_EQ(InterPacing::Current().levelPassedToShowInter, 2);
    EXPECT_EQ(server.LastRequest().rfind("GET /pacing.json HTTP/1.", 0), 0u) << server.LastRequest();
    EXPECT_EQ(server.Requests(), 1);
    EXPECT_EQ(LogCount("Fetch completed successfully!"), 1);
    EXPECT_EQ(LogCountStarting("Remote data loaded and ready (last fetch time "), 1);
}

// HTTPS against a test authority that SSL_CERT_FILE names in place of the system's.
TEST_F(RemoteTest, ADocumentServedOverHttpsWithATrustedCertificateSetsTheValues) {
    const TestCertificates& certs = TestCertificates::Get();
    ::setenv("SSL_CERT_FILE", certs.Authority().c_str(), 1);
    LocalHttpServer server(LocalHttpServer::Tls{certs.Certificate("server"), certs.Key("server")});
    server.Serve200(R"({"Inter_Time": 120, "LevelPassedToShowInter": 2})");
    // Reached through a redirect from a plain server, as a hosted document often is.
    LocalHttpServer plain;
    plain.Respond("HTTP/1.0 301 Moved Permanently\r\nLocation: " + server.Url("/pacing.json") + "\r\n\r\n");
    StartGame(plain.Url("/old.json"));
    Settle(0.1);
    EXPECT_TRUE(manager->Applied());
    EXPECT_EQ(InterPacing::Current().gapTimeInter, 120.0f);
    EXPECT_EQ(InterPacing::Current().levelPassedToShowInter, 2);
    EXPECT_EQ(server.LastRequest().rfind("GET /pacing.json HTTP/1.", 0), 0u) << server.LastRequest();
    EXPECT_EQ(plain.LastRequest().rfind("GET /old.json HTTP/1.", 0), 0u) << plain.LastRequest();
    EXPECT_EQ(LogCount("Fetch completed successfully!"), 1) << Logged();
}

TEST_F(RemoteTest, AnUntrustedCertificateFailsWithAClearCauseAndTheBuiltInValuesStay) {
    const TestCertificates& certs = TestCertificates::Get();
    const struct {
        const char* name;
        const char* certificate;
        bool authorityGiven; // else only the system's authorities, which know nothing of ours
    } cases[] = {
        {"self-signed", "stranger", true},
        {"for another host", "elsewhere", true},
        {"by an authority the system does not know", "server", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        if (c.authorityGiven) ::setenv("SSL_CERT_FILE", certs.Authority().c_str(), 1);
        LocalHttpServer server(LocalHttpServer::Tls{certs.Certificate(c.certificate), certs.Key(c.certificate)});
        server.Serve200(R"({"Inter_Time": 120})");
        StartGame(server.Url());
        Settle(0.1);
        EXPECT_FALSE(manager->Applied());
        EXPECT_EQ(InterPacing::Current().gapTimeInter, 70.0f);
        EXPECT_EQ(server.Requests(), 0) << "nothing is asked of a server that is not trusted";
        EXPECT_EQ(LogCountStarting("Remote config: " + engine::Quoted(server.Url()) +
                                   ": the server's certificate is not trusted: "),
                  1)
            << Logged();
        TearDown();
    }
}

TEST_F(RemoteTest, AnHttpsDocumentIsNeverRedirectedToPlainHttp) {
    const TestCertificates& certs = TestCertificates::Get();
    ::setenv("SSL_CERT_FILE", certs.Authority().c_str(), 1);
    LocalHttpServer plain;
    plain.Serve200(R"({"Inter_Time": 120})");
    LocalHttpServer server(LocalHttpServer::Tls{certs.Certificate("server"), certs.Key("server")});
    server.Respond("HTTP/1.0 302 Found\r\nLocation: " + plain.Url() + "\r\n\r\n");
    StartGame(server.Url());
    Settle(0.1);
    EXPECT_FALSE(manager->Applied());
    EXPECT_EQ(server.Requests(), 1);
    EXPECT_EQ(plain.Requests(), 0);
    EXPECT_EQ(InterPacing::Current().gapTimeInter, 70.0f);
}

TEST_F(RemoteTest, TheProxyComesFromTheEnvironment) {
    LocalHttpServer proxy;
    proxy.Serve200(R"({"Inter_Time": 120})");
    ::setenv("http_proxy", ("http://127.0.0.1:" + std::to_string(proxy.Port())).c_str(), 1);
    // A documentation address that no route reaches: only the proxy can answer for it.
    StartGame("http://192.0.2.1/pacing.json");
    Settle(0.1);
    EXPECT_TRUE(manager->Applied());
    EXPECT_EQ(InterPacing::Current().gapTimeInter, 120.0f);
    EXPECT_EQ(proxy.LastRequest().rfind("GET http://192.0.2.1/pacing.json HTTP/1.1\r\n", 0), 0u) << proxy.LastRequest();
}

TEST_F(RemoteTest, EachBadDocumentKeepsTheBuiltInValuesAndSaysWhyOnce) {
    const std::string oversized = "{\"Inter_Time\": 120, \"pad\": \"" + std::string(64 * 1024, 'x') + "\"}";
    constexpr uint64_t kGigabyte = uint64_t{1} << 30;
    const std::string good = R"({"Inter_Time": 120})";
    enum Source { File, Missing, Server, Held };
    const struct {
        const char* name;
        Source source;
        std::string content;   // the file's text, or the server's raw answer
        const char* cause;     // part of the cause's log line
        std::chrono::milliseconds gap{0}; // the server sends a byte at a time, this far apart
        uint64_t filler = 0;   // bytes the server sends after the answer
        std::string fill = ""; // what it sends them as, else 'x' on end
    } cases[] = {
        {"malformed", File, R"({"Inter_Time": 120,)", "is not valid JSON"},
        {"not an object", File, "[120, 2]", "not an object"},
        {"missing", Missing, "", "cannot be opened"},
        {"oversized file", File, oversized, "larger than 65536 bytes"},
        {"oversized over http", Server, "HTTP/1.0 200 OK\r\n\r\n" + oversized, "larger than 65536 bytes"},
        {"not found", Server, "HTTP/1.0 404 Not Found\r\n\r\n", "answered 404"},
        {"closed mid-body", Server, "HTTP/1.0 200 OK\r\nContent-Length: 50\r\n\r\n" + good, "cut short"},
        {"closed at once", Server, "", "closed without answering"},
        {"no answer", Held, "", "within the timeout"},
        {"one byte at a time", Server, "HTTP/1.0 200 OK\r\nContent-Length: 19\r\n\r\n" + good, "within the timeout",
         std::chrono::milliseconds(40)},
        {"1 GB, its length declared", Server, "HTTP/1.0 200 OK\r\nContent-Length: 1073741824\r\n\r\n",
         "larger than 65536 bytes", {}, kGigabyte},
        {"1 GB, no length", Server, "HTTP/1.0 200 OK\r\n\r\n", "larger than 65536 bytes", {}, kGigabyte},
        {"endless head line", Server, "HTTP/1.0 200 OK\r\nX-Pad: ", "too large to read", {}, kGigabyte},
        {"endless head", Server, "HTTP/1.0 200 OK\r\n", "head is too large", {}, kGigabyte / 4, "X-Pad: 0\r\n"},
        {"redirect loop", Server, "HTTP/1.0 302 Found\r\nLocation: /config.json\r\n\r\n", "more than 5 redirects"},
        {"redirect to a file", Server, "HTTP/1.0 302 Found\r\nLocation: file:///etc/passwd\r\n\r\n", "not supported"},
        {"not HTTP", Server, "SAWDUST 200 OK\r\n\r\n" + good, "cannot be read"},
        {"no status code", Server, "HTTP/1.0 OK\r\n\r\n" + good, "cannot be read"},
        {"bad length", Server, "HTTP/1.0 200 OK\r\nContent-Length: lots\r\n\r\n" + good, "not HTTP"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        std::unique_ptr<LocalHttpServer> server;
        std::string address;
        if (c.source == File) {
            address = "file:" + Write("c.json", c.content);
        } else if (c.source == Missing) {
            address = (dir / "absent.json").string();
        } else {
            server = std::make_unique<LocalHttpServer>();
            server->Respond(c.content, c.gap, c.filler, c.fill);
            if (c.source == Held) server->Hold();
            address = server->Url();
        }
        RemoteConfigOptions options;
        options.timeoutSeconds = 0.2;
        StartGame(address, options);
        Settle(10.0); // tries at 0, 2 and 6 s
        EXPECT_FALSE(manager->Applied());
        EXPECT_EQ(InterPacing::Current().gapTimeInter, 70.0f);
        EXPECT_EQ(InterPacing::Current().levelPassedToShowInter, 5);
        EXPECT_EQ(LogCount("Fetch failed for unknown reason"), 3);
        EXPECT_EQ(LogCount("Fetch encountered an error."), LogCount("Fetching data...") - 1);
        int causes = 0;
        for (const auto& e : engine::Log::Entries())
            if (e.message.find(c.cause) != std::string::npos) ++causes;
        EXPECT_EQ(causes, 1) << Logged();
        if (c.filler) {
            EXPECT_LT(server->BytesSent(), uint64_t{64} << 20) << "the reader stops near its cap";
        }
        TearDown();
    }
}

TEST_F(RemoteTest, AValueThatIsNoWholeNumberInRangeKeepsItsBuiltInValue) {
    const struct {
        const char* document;
        float gap;
        int passed;
    } cases[] = {
        {R"({"Inter_Time": "120", "LevelPassedToShowInter": 3.0})", 70.0f, 5},
        {R"({"Inter_Time": 9223372036854775808, "LevelPassedToShowInter": true})", 70.0f, 5},
        {R"({"Inter_Time": 1e3, "LevelPassedToShowInter": 7})", 70.0f, 7},
        {R"({"Inter_Time": -9223372036854775808, "LevelPassedToShowInter": null})", -9223372036854775808.0f, 5},
        {R"({"Inter_Time": 90, "LevelPassedToShowInter": [1]})", 90.0f, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.document);
        SetUp();
        StartGame("file:" + Write("c.json", c.document));
        Settle(0.1);
        EXPECT_TRUE(manager->Applied());
        EXPECT_EQ(InterPacing::Current().gapTimeInter, c.gap);
        EXPECT_EQ(InterPacing::Current().levelPassedToShowInter, c.passed);
        TearDown();
    }
}

TEST_F(RemoteTest, ValuesReachTheGameOnlyWhenTheMainThreadTakesThem) {
    LocalHttpServer server;
    server.Serve200(R"({"Inter_Time": 120, "LevelPassedToShowInter": 9})");
    server.Hold();
    StartGame(server.Url());
    server.WaitUntilHolding();
    for (int i = 0; i < 30; ++i) world->Tick(kFrame); // the game plays on while the server thinks
    EXPECT_TRUE(service->FetchRunning());
    EXPECT_EQ(LogCount("Fetching data..."), 1);

    server.Release();
    service->WaitForFetch(); // the worker has the document now; nobody on the main thread has looked
    EXPECT_EQ(InterPacing::Current().gapTimeInter, 70.0f);
    EXPECT_EQ(LogCount("Fetch completed successfully!"), 0);

    world->Tick(kFrame); // the fetch's answer, and the activation asked for
    EXPECT_EQ(LogCount("Fetch completed successfully!"), 1);
    EXPECT_EQ(InterPacing::Current().gapTimeInter, 70.0f);
    world->Tick(kFrame); // activated: written now
    EXPECT_EQ(InterPacing::Current().gapTimeInter, 120.0f);
    EXPECT_EQ(InterPacing::Current().levelPassedToShowInter, 9);
}

TEST_F(RemoteTest, ThrottledFetchesAreAnsweredWhenTheThrottleEndsAndTheIntervalGrowsWithFailures) {
    double now = 0.0;
    LocalRemoteConfig config(RemoteConfigOptions{(dir / "absent.json").string()}, [&now] { return now; },
                             std::make_unique<platform::ThreadFetcher>());
    std::vector<std::pair<double, ConfigInfo>> answers;
    auto fetch = [&] {
        config.FetchAsync(0.0, [&](TaskOutcome outcome) {
            EXPECT_EQ(outcome, TaskOutcome::Faulted);
            answers.emplace_back(now, config.Info());
        });
    };
    auto poll = [&] {
        config.WaitForFetch();
        config.Poll();
    };

    fetch();
    poll();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].second.FailureReason, FetchFailureReason::Error);

    EXPECT_EQ(config.SecondsUntilAnswer(), std::numeric_limits<double>::infinity()) << "nothing owed";

    now = 0.5;
    fetch();
    // A caller that sleeps between polls sleeps until the throttle ends.
    EXPECT_NEAR(config.SecondsUntilAnswer(), 1.5, 1e-9);
    now = 1.99;
    poll();
    EXPECT_EQ(answers.size(), 1u) << "a throttled fetch is answered when its throttle ends";
    now = 2.0;
    poll();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1].second.Status, LastFetchStatus::Failure);
    EXPECT_EQ(answers[1].second.FailureReason, FetchFailureReason::Throttled);
    EXPECT_EQ(answers[1].second.ThrottledEndTime, 2.0);

    // Fetching again each time the throttle ends: tries 2, 4, 8, 16, 32, then 60 s apart.
    std::vector<double> tries;
    for (int i = 0; i < 8; ++i) {
        tries.push_back(now);
        fetch();
        poll(); // the try's failure
        fetch(); // at once, as the manager does: throttled
        now = answers.back().second.Status == LastFetchStatus::Failure ? config.Info().ThrottledEndTime : now;
        poll();
    }
    std::vector<double> gaps;
    for (size_t i = 1; i < tries.size(); ++i) gaps.push_back(tries[i] - tries[i - 1]);
    EXPECT_EQ(gaps, (std::vector<double>{4, 8, 16, 32, 60, 60, 60}));
}

TEST_F(RemoteTest, AFetchAskedForWhileOneRunsIsAnsweredPendingRightAfterIt) {
    LocalHttpServer server;
    server.Serve200(R"({"Inter_Time": 1})");
    server.Hold();
    double now = 0.0;
    LocalRemoteConfig config(RemoteConfigOptions{server.Url()}, [&now] { return now; },
                             std::make_unique<platform::ThreadFetcher>());
    std::vector<std::string> heard;
    auto note = [&](const char* who) {
        return [&heard, &config, who](TaskOutcome outcome) {
            // The status is read inside the callback because it differs between two answers given
            // by the same Poll(). It is written as the enum's number, so reordering
            // LastFetchStatus would change the expected strings.
            heard.push_back(std::string(who) + (outcome == TaskOutcome::Completed ? " completed " : " faulted ") +
                            std::to_string(static_cast<int>(config.Info().Status)));
        };
    };
    config.FetchAsync(0.0, note("first"));
    server.WaitUntilHolding();
    config.FetchAsync(0.0, note("second"));
    now = 30.0;
    config.Poll();
    EXPECT_TRUE(heard.empty()) << "pending is answered once the running fetch is done";
    server.Release();
    config.WaitForFetch();
    config.Poll();
    EXPECT_EQ(heard, (std::vector<std::string>{"first completed 0", "second completed 2"}));
    // The second fetch joined no queue for a read of its own: one request served both answers.
    EXPECT_EQ(server.Requests(), 1);
}

TEST_F(RemoteTest, EveryBranchOfTheManagerRunsAgainstTheLocalService) {
    LocalHttpServer server;
    server.Serve200(R"({"Inter_Time": 120})");
    server.Hold();
    world = std::make_unique<engine::World>();
    service = platform::InstallRemoteConfig(*world, server.Url());
    // Someone else's fetch is running when the manager starts.
    bool strayAnswered = false;
    service->FetchAsync(0.0, [&](TaskOutcome) { strayAnswered = true; });
    server.WaitUntilHolding();
    manager = RemoteConfigManager::Create(*world);
    world->Tick(0.0f);
    world->Tick(kFrame);
    EXPECT_EQ(LogCount("Latest Fetch call still pending."), 0);
    server.Release();
    Settle(3.0);
    EXPECT_TRUE(strayAnswered);
    EXPECT_EQ(LogCount("Latest Fetch call still pending."), 1);
    EXPECT_EQ(LogCount("Fetch throttled until 2.00 s"), 1);
    EXPECT_EQ(LogCount("Fetching data..."), 3);
    EXPECT_TRUE(manager->Applied());
    EXPECT_EQ(InterPacing::Current().gapTimeInter, 120.0f);
    EXPECT_EQ(server.Requests(), 2);
}

TEST_F(RemoteTest, AFetchedGapTimesThePausesAfterInterstitialsFromTheNextOneOn) {
    LocalHttpServer server;
    server.Serve200(R"({"Inter_Time": 120})");
    server.Hold();
    world = std::make_unique<engine::World>();
    const AdConfig config = AdConfig::Defaults();
    LocalMediation* sdk = LocalMediation::Create(*world, config);
    AdMediationManager* ads = AdMediationManager::Create(*world, *sdk, config);
    service = platform::InstallRemoteConfig(*world, server.Url());
    manager = RemoteConfigManager::Create(*world);
    world->Tick(0.0f);
    server.WaitUntilHolding();

    // An interstitial while the fetch is still out: its pause is the built-in 70 s.
    auto show = [&] {
        Run(2.0); // loaded by now
        EXPECT_TRUE(ads->IsInterstitialReady());
        ads->ShowInterstitial();
        EXPECT_TRUE(ads->isBlockInter);
        const double shownAt = world->UnscaledTime();
        Run(config.interCloseDelay + 0.1);
        EXPECT_TRUE(sdk->CloseAd());
        return shownAt;
    };
    auto pause = [&](double shownAt) {
        while (ads->isBlockInter && world->UnscaledTime() < shownAt + 500.0) world->Tick(kFrame);
        return world->UnscaledTime() - shownAt;
    };
    const double first = show();
    server.Release();
    Settle(0.5);
    ASSERT_TRUE(manager->Applied());
    EXPECT_EQ(InterPacing::Current().gapTimeInter, 120.0f);
    EXPECT_NEAR(pause(first), 70.0, 0.05) << "a running pause keeps the gap it started with";
    EXPECT_NEAR(pause(show()), 120.0, 0.05);
}

TEST_F(RemoteTest, WithoutAnAddressTheManagerRetriesRarelyAndTheBuiltInsStay) {
    StartGame("");
    Settle(300.0);
    // Tries at 0, 2, 6, 14, 30, 62, 122, 182, 242: each try and each throttled wait is a fetch.
    EXPECT_EQ(LogCount("Fetching data..."), 18);
    EXPECT_EQ(LogCount("Fetch failed for unknown reason"), 0) << "an invalid fetch logs nothing of its own";
    EXPECT_EQ(LogCount("Remote config: no address is configured; the built-in values stay"), 1);
    EXPECT_EQ(InterPacing::Current().gapTimeInter, 70.0f);
    EXPECT_EQ(InterPacing::Current().levelPassedToShowInter, 5);
}

TEST_F(RemoteTest, AFetchWithinTheCacheExpirationIsAnsweredFromTheCache) {
    LocalHttpServer server;
    server.Serve200(R"({"Inter_Time": 5})");
    double now = 0.0;
    LocalRemoteConfig config(RemoteConfigOptions{server.Url()}, [&now] { return now; },
                             std::make_unique<platform::ThreadFetcher>());
    int successes = 0;
    auto fetch = [&](double expiration) {
        config.FetchAsync(expiration, [&](TaskOutcome) { successes += config.Info().Status == LastFetchStatus::Success; });
        config.WaitForFetch();
        config.Poll();
    };
    fetch(0.0);
    // The document is 1 s old and may be 3600 s old, so the second fetch succeeds without a
    // request. An expiration of 0 accepts no cached copy, which makes the fetch at 10 s go to the
    // server again.
    now = 1.0;
    fetch(3600.0);
    EXPECT_EQ(successes, 2);
    EXPECT_EQ(server.Requests(), 1);
    now = 10.0;
    fetch(0.0);
    EXPECT_EQ(server.Requests(), 2);
}

TEST_F(RemoteTest, AServiceDestroyedMidFetchStopsItsWorker) {
    LocalHttpServer server;
    server.Hold();
    RemoteConfigOptions options;
    options.address = server.Url();
    options.timeoutSeconds = 600.0; // would hang the test if the stop were not seen
    auto config = std::make_unique<LocalRemoteConfig>(options, [] { return 0.0; }, std::make_unique<platform::ThreadFetcher>());
    config->FetchAsync(0.0, [](TaskOutcome) { ADD_FAILURE() << "no answer after the end"; });
    server.WaitUntilHolding();
    // The server is released only afterwards, so destroying the service has to end the read by
    // itself and without calling the callback.
    config.reset();
    server.Release();
}

} // namespace
