#include "platform/run.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using ::testing::ExitedWithCode;

// Each undo says its name on stderr, so the child's output shows which ran, and in which order.
void say(const char* name) {
  std::fputs(name, stderr);
}

TEST(Run, UndosRunLastFirstThenTheQueuedTexts) {
  EXPECT_EXIT(
      {
        push_undo([] { say("first "); });
        UndoHandle dropped = push_undo([] { say("dropped "); });
        push_undo([] { say("last "); });
        drop_undo(dropped);
        drop_undo(dropped);  // a second time is harmless
        complain_after_run("then the text\n");
        end_run(3);
      },
      ExitedWithCode(3), "^last first then the text\n$");
}

TEST(Run, AnUndoMayDropItselfWhileItRuns) {
  EXPECT_EXIT(
      {
        static UndoHandle self = 0;
        push_undo([] { say("outer "); });
        self = push_undo([] {
          drop_undo(self);  // what a stop() that is also called on its own does
          say("inner ");
        });
        end_run(4);
      },
      ExitedWithCode(4), "^inner outer $");
}

TEST(Run, EndingsWithWords) {
  EXPECT_EXIT(fail_run("no such thing"), ExitedWithCode(1), "^qorvamel: no such thing\n$");
  EXPECT_EXIT(fail_run("a mistake", 2), ExitedWithCode(2), "^qorvamel: a mistake\n$");
  EXPECT_EXIT(end_by_break(), ExitedWithCode(255), "^$");
}

TEST(Run, NotesOnlyWhenTheRunEndsWell) {
  EXPECT_EXIT(
      {
        note_after_run("a note\n");
        complain_after_run("a complaint\n");
        end_run(0);
      },
      ExitedWithCode(0), "^a note\na complaint\n$");
  EXPECT_EXIT(
      {
        note_after_run("a note\n");
        fail_run("it failed");
      },
      ExitedWithCode(1), "^qorvamel: it failed\n$");
}

TEST(Run, QueuedTextsCanBeRead) {
  const size_t said = queued_after_run(stdout).size();
  const size_t complained = queued_after_run(stderr).size();
  say_after_run("to stdout\n");
  complain_after_run("to stderr\n");
  say_after_run("again\n");
  std::vector<std::string> out = queued_after_run(stdout);
  std::vector<std::string> err = queued_after_run(stderr);
  ASSERT_EQ(out.size(), said + 2);
  ASSERT_EQ(err.size(), complained + 1);
  EXPECT_EQ(out[said], "to stdout\n");
  EXPECT_EQ(out[said + 1], "again\n");
  EXPECT_EQ(err[complained], "to stderr\n");
}

}  // namespace
