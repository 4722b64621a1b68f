// The AUX modem's dial progress window under the real keyboard, in its own modal loop,
// with the simulator's modem on a pseudo-terminal still dialling: the operator's
// Abort ends the call attempt on the wire.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <string>
#include <vector>

#include "engine/timer_form.h"
#include "operator_input/operator.h"
#include "platform/ui/application.h"
#include "sim/simulator.h"
#include "support/app_env.h"
#include "support/pty_far_end.h"

namespace {

TEST(DialerKeys, EscapeAndEnterOrSpaceOnAbortEndTheDialInProgress) {
  EnsureWindows();
  sim::SimConfig config;
  config.modem_front = true;
  config.modem.connect_delay_ms = 60000;  // the call is still being placed when the keys come
  PtyFarEnd far(config);
  ASSERT_TRUE(far.Valid());
  const ComPortsMapped mapping({{far.SlavePath(), 8}});

  TTimerForm& f = *TimerForm;
  TApdDialerDialog& dialer = f.ApdDialerDialog1;
  f.ApdComPort1.SetComNumber(8);
  f.ApdComPort1.SetOpen(true);
  ASSERT_TRUE(f.ApdComPort1.Open());
  dialer.PhoneNumber = "5551234";
  Application->ModalScript = nullptr;  // the window runs its own loop

  const struct Way {
    const char* name;
    Qt::Key key;
  } ways[] = {{"Escape", Qt::Key_Escape}, {"Enter", Qt::Key_Return}, {"Space", Qt::Key_Space}};
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    const size_t dialed_before = far.Modem().Dialed().size();
    bool connected = true;
    WhileModal(
        [&] { return W(dialer); },
        [&] {
          ASSERT_TRUE(QTest::qWaitFor(
              [&] { return far.Modem().GetState() == sim::ModemFront::State::Dialing; }, 5000));
          EXPECT_EQ(QApplication::focusWidget(), W(dialer.BitBtn1)) << "the window opens on Abort";
          QTest::keyClick(QApplication::focusWidget(), way.key);
        },
        [&] { connected = dialer.Execute(); });
    EXPECT_FALSE(connected);
    EXPECT_FALSE(dialer.IsVisible());
    EXPECT_EQ(far.Modem().Dialed().size(), dialed_before + 1) << "one dial, not redialled";
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return far.Modem().GetState() == sim::ModemFront::State::Command; }, 2000))
        << "the cancel character ended the dial";
  }
  f.ApdComPort1.SetOpen(false);
}

}  // namespace
