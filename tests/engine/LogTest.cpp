#include <gtest/gtest.h>

#include <string>

#include "engine/Log.h"

namespace {

TEST(Log, QuotedKeepsWholeCharactersAndEscapesTheRest) {
    struct Case {
        std::string text;
        const char* quoted;
    };
    const Case cases[] = {
        {"RRUL", "'RRUL'"},
        {"", "''"},
        {"RR\xC3\xA9", "'RR\xC3\xA9'"},                    // é, two bytes, kept whole
        {"\xE2\x86\x90\xF0\x9F\x90\x9B", "'\xE2\x86\x90\xF0\x9F\x90\x9B'"}, // arrow and worm emoji
        {"RR\xC3", "'RR\\xC3'"},                           // the first byte of é alone
        {"\xE2\x86R", "'\\xE2\\x86R'"},                    // cut three-byte character
        {"\xC0\xAF", "'\\xC0\\xAF'"},                      // overlong '/'
        {"\xED\xA0\x80", "'\\xED\\xA0\\x80'"},             // a UTF-16 surrogate
        {"\xF4\x90\x80\x80", "'\\xF4\\x90\\x80\\x80'"},    // past U+10FFFF
        {"a\x1B[31mb", "'a\\x1B[31mb'"},                   // terminal escape
        {"\xC2\x9B" "31m", "'\\xC2\\x9B31m'"},             // the same as a C1 control
        {"line\nnext\ttab\x7F", "'line\\nnext\\ttab\\x7F'"},
        {"it's a\\b", "'it\\'s a\\\\b'"},
    };
    for (const Case& c : cases) EXPECT_EQ(engine::Quoted(c.text), c.quoted) << c.quoted;
}

TEST(Log, ScopedSinkHearsEverythingUntilItGoes) {
    std::string heard;
    {
        const engine::ScopedLogSink sink([&heard](const engine::LogEntry& e) { heard += e.message + ";"; });
        engine::Log::Info("one");
        engine::Log::Error("two");
    }
    engine::Log::Warning("after");
    EXPECT_EQ(heard, "one;two;");
}

} // namespace
