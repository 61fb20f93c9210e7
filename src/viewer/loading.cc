#include "viewer/loading.h"

#include "console/colours.h"
#include "console/keys.h"
#include "platform/numbers.h"
#include "platform/run.h"
#include "viewer/bottombar.h"
#include "viewer/layout.h"

namespace {

// How long a load goes on before the bottom row says that it is loading.
constexpr int64_t notice_after_ms = 500;
// How often the row shows the new figures.
constexpr int64_t redraw_every_ms = 200;
// A file's blocks come fast, so the clock and the keys are looked at every few of them (64 KB);
// a stream's after every block or wait.
constexpr unsigned look_every = 4;

// Numbers of bytes in KB while scale is below 10 MB, else in MB, rounded up.
class Amounts {
 public:
  explicit Amounts(uint64_t scale)
      : unit_(scale < 10 * mb ? kb : mb), name_(unit_ == kb ? " KB" : " MB") {}
  std::string number(uint64_t bytes) const { return with_thousands((bytes + unit_ - 1) / unit_); }
  std::string operator()(uint64_t bytes) const { return number(bytes) + name_; }

 private:
  static constexpr uint64_t kb = 1024, mb = kb * kb;
  uint64_t unit_;
  const char* name_;
};

}  // namespace

std::string loading_words(uint64_t done, uint64_t size) {
  if (size == 0) return "Loading: " + Amounts(done)(done) + " so far";
  const Amounts in(size);
  return "Loading: " + in.number(done) + " of " + in(size) + " (" +
         std::to_string(done * 100 / size) + "%)";
}

bool esc_among_waiting_keys(Console& console) {
  bool esc = false;
  while (console.keyready()) {
    const int code = console.readkey();
    esc = esc || code == key::esc;
    if (code == 0) console.readkey();  // its scan code
  }
  return esc;
}

LoadWatch::LoadWatch(Console& console, LoadClock clock)
    : console_(console), clock_(std::move(clock)), started_(clock_()) {}

bool LoadWatch::go_on(uint64_t done, uint64_t size) {
  act_on_ending_signal();
  console_.check_break();
  if (size != 0 && ++blocks_ % look_every != 0) return true;
  const int64_t now = clock_();
  if (now - started_ < keys_after_ms) return true;
  if (!screen_up_) {
    screen_up_.emplace(console_, [this] { draw(); });
    draw();
    console_.present();
  }
  if (now - started_ >= notice_after_ms && (shown_at_ < 0 || now - shown_at_ >= redraw_every_ms)) {
    words_ = loading_words(done, size);
    draw_words();
    console_.present();
    shown_at_ = now;
  }
  // The text is not there yet for the other keys.
  return !esc_among_waiting_keys(console_);
}

// The blue screen, with the words once there are any.
void LoadWatch::draw() {
  console_.textbackground(blue);
  console_.clrscr();
  if (!words_.empty()) draw_words();
}

void LoadWatch::draw_words() {
  const int row = layout(console_).bottomstatusline;
  clear_bottom_bar(console_);
  console_.gotoxy(70, row);
  console_.write("Esc leaves");
  console_.gotoxy(2, row);
  console_.write(words_);  // the cursor stays after them, for the break's ^C
}
