// The probe's state changes: the bouncing zoom, the cyclic capture area, and
// the resets and wraps of aimAt and shiftSample. No window exists here, so
// their copies and pixel reads fail, which leaves the state changes to see.
#include <gtest/gtest.h>

#include "probe/probe.h"

namespace {

TEST(ProbeState, StartsAtTheOriginAtX1WithTheSmallestArea) {
  EXPECT_EQ(probeState.sampleX, 0);
  EXPECT_EQ(probeState.sampleY, 0);
  EXPECT_EQ(probeState.zoomLevel, 0);
  EXPECT_EQ(probeState.zoomRising, 1);
  EXPECT_EQ(probeState.areaIndex, 0);
  EXPECT_EQ(probeState.areaSize, 16);
  EXPECT_EQ(probeState.pickedColor, 0u);
  EXPECT_EQ(probeState.pickDrag, 0);
  EXPECT_EQ(probeState.areaDrag, 0);
}

TEST(StepZoom, BouncesBetweenX1AndX3) {
  const struct {
    unsigned short level;
    int rising;
  } expected[] = {{1, 1}, {2, 0}, {1, 0}, {0, 1}, {1, 1}, {2, 0}};
  for (const auto& e : expected) {
    stepZoom();
    EXPECT_EQ(probeState.zoomLevel, e.level);
    EXPECT_EQ(probeState.zoomRising, e.rising);
  }
}

TEST(StepArea, CyclesThroughTheThreeSides) {
  const short sides[] = {24, 32, 16, 24, 32, 16};
  for (int i = 0; i < 6; i++) {
    stepArea();
    EXPECT_EQ(probeState.areaSize, sides[i]);
    EXPECT_EQ(probeState.areaIndex, (i + 1) % 3);
  }
}

TEST(AimAt, ResetsTheZoomToX1Rising) {
  stepZoom();
  stepZoom();  // x3, falling
  aimAt(-7, 32767);
  EXPECT_EQ(probeState.sampleX, -7);
  EXPECT_EQ(probeState.sampleY, 32767);
  EXPECT_EQ(probeState.zoomLevel, 0);
  EXPECT_EQ(probeState.zoomRising, 1);
  stepZoom();
  EXPECT_EQ(probeState.zoomLevel, 1);
}

TEST(ShiftSample, WrapsAtSixteenBitsAndKeepsTheZoom) {
  aimAt(32767, -32768);
  stepZoom();
  shiftSample(1, -1);
  EXPECT_EQ(probeState.sampleX, -32768);
  EXPECT_EQ(probeState.sampleY, 32767);
  EXPECT_EQ(probeState.zoomLevel, 1);
  shiftSample(-1, 1);
  EXPECT_EQ(probeState.sampleX, 32767);
  EXPECT_EQ(probeState.sampleY, -32768);
}

// Without a window the magnifier cannot show the screen: the nudge picks
// nothing yet, and waits at the centre for the magnifier to show it.
TEST(ShiftSample, WithoutPixelsThePickWaitsAtTheCentre) {
  probeState.pickedColor = RGB(1, 2, 3);
  shiftSample(1, 0);
  EXPECT_EQ(probeState.pickPending, 1);
  EXPECT_EQ(probeState.pendingX, MAGNIFIER_CENTER_X);
  EXPECT_EQ(probeState.pendingY, MAGNIFIER_CENTER_Y);
}

}  // namespace
