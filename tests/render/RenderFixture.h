#pragma once
// What the renderer's tests share: factory settings at screen scale, and a data group with two
// half-width and one full-width self-made character and two buttons (the first twice as wide as
// high, the second without height).

#include "foundation/StructureSettings.h"
#include "render/DrawText.h"
#include "support/GlobalsGuard.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

class TFakeGroupMarks : public TGroupMarks {
 public:
  TFakeGroupMarks() {
    units_.HalfGlyphCount = 2;
    units_.FullGlyphCount = 1;
    units_.ButtonUnits = {2.0, 0.0};
  }
  const TMarkupUnits& Units() const override { return units_; }
  // Half-width characters: a diagonal; the full-width one: a frame.
  std::vector<uint8_t> GlyphBitmap(int n) const override {
    if (n < 0) return {};
    if (n < 2) {
      std::vector<uint8_t> bitmap(16);
      for (int r = 0; r < 16; ++r) bitmap[r] = static_cast<uint8_t>(0x80 >> (r % 8));
      return bitmap;
    }
    if (n == 2) {
      std::vector<uint8_t> bitmap(32, 0);
      for (int r = 0; r < 16; ++r) {
        const bool edge = r == 0 || r == 15;
        bitmap[2 * r] = edge ? 0xFF : 0x80;
        bitmap[2 * r + 1] = edge ? 0xFF : 0x01;
      }
      return bitmap;
    }
    return {};
  }
  QImage ButtonImage(int n) const override {
    if (n != 0) return {};
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(QColor(0, 128, 0));
    return image;
  }

 private:
  TMarkupUnits units_;
};

// Each test is one pass: a fresh drawing context at screen scale over factory settings.
class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDefaultSystemParam(SystemParam);
    context.SetDrawScale(1);
    GroupMarksHook = [this] { return &group_; };
  }
  void TearDown() override { GroupMarksHook = nullptr; }
  TGlobalsGuard globals_;
  TFakeGroupMarks group_;
  TDrawContext context;
};
