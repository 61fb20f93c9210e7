#include "viewer/loading.h"

#include <gtest/gtest.h>

#include <csignal>

#include "console/colours.h"
#include "console/keys.h"
#include "platform/signals.h"
#include "scripted_backend.h"

namespace {

constexpr uint64_t mb = 1 << 20, ten_tb = 10 * mb * mb;

// A watch on a clock the test moves by hand.
struct Watched {
  explicit Watched(std::initializer_list<int> keys) : backend(keys) {}
  ScriptedBackend backend;
  Console console{backend};
  int64_t now = 0;
  LoadWatch watch{console, [this] { return now; }};

  uint64_t done = 0;

  // What load_file tells after another 64 KB block of a 10 TB file, 10 ms after the last.
  bool next_block() {
    now += 10;
    done += 65536;
    return watch.go_on(done, ten_tb);
  }
  // What it tells of a stream, at the time ms.
  bool stream_at(int64_t ms, uint64_t read) {
    now = ms;
    return watch.go_on(read, 0);
  }
};

}  // namespace

TEST(LoadingWords, SayHowFarTheLoadHasGot) {
  struct Case {
    uint64_t done, size;
    const char* words;
  } cases[] = {
      {0, ten_tb, "Loading: 0 of 10,485,760 MB (0%)"},
      {ten_tb / 3, ten_tb, "Loading: 3,495,254 of 10,485,760 MB (33%)"},
      {5 * mb, 10 * mb, "Loading: 5 of 10 MB (50%)"},
      {mb, 9 * mb + 1, "Loading: 1,024 of 9,217 KB (11%)"},
      {1500, 0, "Loading: 2 KB so far"},
      {12345 * mb, 0, "Loading: 12,345 MB so far"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words);
    EXPECT_EQ(loading_words(c.done, c.size), c.words);
  }
}

TEST(LoadWatch, AQuickLoadTouchesNothing) {
  Watched w{key::esc};
  for (int block = 1; block <= 9; ++block) ASSERT_TRUE(w.next_block());
  EXPECT_TRUE(w.backend.presented().empty()) << "the terminal is not started";
  EXPECT_EQ(w.backend.keys_left(), 1u) << "keys wait for the text";
}

TEST(LoadWatch, EscActsWithinATenthOfASecondBeforeAnyWords) {
  Watched w{};
  while (w.backend.presented().empty()) {
    ASSERT_TRUE(w.next_block());
    ASSERT_LE(w.now, 140) << "the keys are read a tenth of a second after the start";
  }
  EXPECT_EQ(row_text(w.console.screen(), 25), padded("")) << "no words yet";
  EXPECT_EQ(w.console.screen().at(1, 25).bg, blue);
  w.backend.press({key::esc});
  bool going = true;
  for (int more = 0; going && more < 4; ++more) going = w.next_block();
  EXPECT_FALSE(going) << "Esc stops the load within a few blocks";
}

TEST(LoadWatch, ALongLoadShowsHowFarItHasGotAndEscStopsIt) {
  Watched w{'x', key::down};
  while (row_text(w.console.screen(), 25).find("Loading") == std::string::npos) {
    ASSERT_TRUE(w.next_block());
    ASSERT_LE(w.now, 540) << "shown about half a second after the start";
  }
  const Screen& screen = w.console.screen();
  std::string bar = padded(" Loading: 4 of 10,485,760 MB (0%)");
  EXPECT_EQ(row_text(screen, 25), bar.replace(69, 10, "Esc leaves"));
  std::string black_on_lightgray;
  for (int col = 1; col <= Screen::dos_cols; ++col) black_on_lightgray += "07";
  EXPECT_EQ(row_colours(screen, 25), black_on_lightgray) << "the bar's colours";
  for (int row = 1; row <= 24; ++row) {
    EXPECT_EQ(row_text(screen, row), padded("")) << row;
    EXPECT_EQ(screen.at(1, row).bg, blue) << row;
  }
  EXPECT_EQ(w.backend.keys_left(), 0u) << "other keys do nothing";
  w.backend.press({key::esc});
  bool going = true;
  for (int more = 0; going && more < 4; ++more) going = w.next_block();
  EXPECT_FALSE(going) << "Esc stops the load within a few blocks";
}

TEST(LoadWatch, AStreamIsLookedAtAfterEveryBlock) {
  Watched w{key::esc};
  EXPECT_TRUE(w.stream_at(50, 4096));
  EXPECT_FALSE(w.stream_at(600, 8192));
  EXPECT_EQ(row_text(w.console.screen(), 25).substr(0, 22), " Loading: 8 KB so far ");
}

TEST(LoadWatch, TheBreakAndTheEndingSignalsActAtOnce) {
  EXPECT_EXIT(([] {
                Watched w{key_break};
                for (;;) w.next_block();
              }()),
              ::testing::ExitedWithCode(255), "")
      << "the break key once row 25 shows";
#ifndef _WIN32  // Windows's break comes as a console event, not as a raised signal
  auto signalled = [](int sig) {
    install_signal_handlers();
    Watched w{};
    raise(sig);
    w.next_block();
  };
  EXPECT_EXIT(signalled(SIGINT), ::testing::ExitedWithCode(255), "") << "the break";
  EXPECT_EXIT(signalled(SIGTERM), ::testing::KilledBySignal(SIGTERM), "");
  EXPECT_EXIT(signalled(SIGHUP), ::testing::KilledBySignal(SIGHUP), "");
#endif
}
