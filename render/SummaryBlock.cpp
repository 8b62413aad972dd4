/*
 * Turns an item's summary values into a stack of named fields, measured in one pass and drawn in
 * another. ShownFields filters the rows and keeps the order of the settings, LayOutField decides
 * on the scratch canvas where a field's name and values go, and MeasureSummary and DrawSummary
 * both call the two, with no layout stored between them. The passes therefore agree only when they
 * get the same width, kind, values and settings. A field advances by its name's height, less the
 * pull-up, plus the heights of its values.
 */
#include "render/SummaryBlock.h"

#include "dataaccess/IndexFields.h"
#include "dataaccess/MarkupText.h"
#include "foundation/StructureSettings.h"
#include "foundation/StructureTables.h"
#include "platform/GbkText.h"

#include <algorithm>
#include <cmath>

namespace {

// The values' drawing code when names are shown: left-aligned after the name.
constexpr uint8_t kBesideName = 2;

// Codes 0 to 2 pass unchanged; from 3 on the measuring call gets the code plus 2, capped at 255,
// so 3 becomes 5 and 254 becomes 255. The drawing call takes the code without this shift.
uint8_t SummaryMeasuringCode(uint8_t code) { return code >= 3 ? static_cast<uint8_t>(std::min(code + 2, 255)) : code; }

// One summary item of the kind, as the settings show it.
struct TSummaryField {
  int Row = 0;
  // Points into the caller's sections, so a field must not outlive them.
  const TParagraphSections* Values = nullptr;
  TFontRecord ValueFont;
  TFontRecord NameFont;
  uint8_t Code = 2;
  bool Names = false;
};

std::vector<TSummaryField> ShownFields(const TGaiYaoSections& values, TArticleState kind) {
  std::vector<TSummaryField> fields;
  if (kind >= ItemKindCount) return fields;
  const TSystemParam& s = SystemParam;
  for (const uint8_t row : s.ListItems[kind]) {
    // Rows count from 1. Dropping a row without values is what lets LayOutField call
    // Values->front() unchecked.
    if (row < 1 || row > IndexedItemCount || values[row - 1].empty()) continue;
    if (!FieldAvailable(kind, row, nullptr)) continue;
    TSummaryField field;
    field.Row = row;
    field.Values = &values[row - 1];
    field.ValueFont = s.ItemFonts[kind][row - 1];
    field.NameFont = s.ItemNameFonts[kind];
    field.Code = s.ItemAligns[kind][row - 1];
    field.Names = s.ShowItemNames[kind] != 0;
    fields.push_back(std::move(field));
  }
  return fields;
}

// The width of a name's last line when it is broken into lines `width` pixels wide, as drawing
// breaks it.
int LastLineWidth(const TParagraphSection& label, int labelWidth, int width) {
  if (!(label.Width > 1e-8f)) return 0;
  const double pixelsPerUnit = labelWidth / static_cast<double>(label.Width);
  // With 160 pixels for 10 units there are 16 pixels to a unit, so a width of 64 breaks at 4
  // units. The floor of 2 units keeps a tiny width from giving a limit near zero.
  const float limit = static_cast<float>(std::max(2.0, width / pixelsPerUnit));
  float units = 0;
  for (int position = 1; position <= static_cast<int>(label.Text.size());)
    BreakLine(label.Text, position, 0, limit, true, &units);
  return LayoutPixels(units * pixelsPerUnit);
}

// Where one field's name and values go: decided on the pass's scratch canvas, so that layout and
// drawing decide alike.
struct TFieldLayout {
  TParagraphSection Label;  // none when names are not shown
  int LabelHeight = 0;
  int ValueLeft = 0;  // from the field's left edge
  int ValueWidth = 0;
  int PullUp = 0;  // how far the first value starts above the end of the name
  uint8_t ValueCode = kBesideName;
  int Extent = 0;  // the width the field takes
};

TFieldLayout LayOutField(TDrawContext& context, int width, TArticleState kind, const TSummaryField& field) {
  TCanvas& scratch = context.Scratch();
  TFieldLayout layout;
  int widest = 0, valuesHeight = 0;
  for (const TParagraphSection& value : *field.Values) {
    QPoint size;
    MeasureMarkupText(context, scratch, &field.ValueFont, value.Text, size);
    widest = std::max(widest, size.x());
    valuesHeight += size.y();
  }
  // Without names the label, its height, the left offset and the pull-up stay empty or zero, so
  // both passes can use the same arithmetic for this field.
  if (!field.Names) {
    layout.ValueWidth = width;
    layout.ValueCode = field.Code;
    layout.Extent = width >= widest ? widest : width;
    return layout;
  }
  const std::string caption = SummaryItemCaption(field.Row, kind) + platform::Gbk("：");
  std::string label = caption;
  QPoint labelSize;
  MeasureMarkupText(context, scratch, &field.NameFont, label, labelSize);
  if (field.Code > 2) {
    // The name takes the values' indent in front when name and values still fit on one line.
    const std::string indented = std::string(field.Code, ' ') + caption;
    QPoint indentedSize;
    MeasureMarkupText(context, scratch, &field.NameFont, indented, indentedSize);
    if (width >= indentedSize.x() + widest) {
      label = indented;
      labelSize = indentedSize;
    }
  }
  layout.Label.Text = label;
  layout.Label.Width = static_cast<float>(MarkupTextWidth(label, 1));
  layout.Label.Height = static_cast<float>(MarkupTextHeight(label));
  QPoint labelLaidOut;
  MeasureParagraph(context, width, layout.Label, field.NameFont, 2, 0, 0, nullptr, nullptr, labelLaidOut);
  layout.LabelHeight = labelLaidOut.y();

  int labelWidth = labelSize.x();
  // At width 300, a 60-pixel name and a widest value of 200 stand side by side; a widest value of
  // 280 goes on to the second test below.
  bool beside = width >= labelWidth + widest;
  if (beside) {
    layout.Extent = labelWidth + widest;
  } else {
    layout.Extent = width;
    if (labelWidth > width) labelWidth = LastLineWidth(layout.Label, labelWidth, width);
    const TParagraphSection& first = field.Values->front();
    QPoint firstSize;
    MeasureMarkupText(context, scratch, &field.ValueFont, first.Text, firstSize);
    const double firstUnits = first.Width > 1e-8f ? first.Width : MarkupTextWidth(first.Text, 1);
    const double pixelsPerUnit = firstUnits > 1e-8 ? firstSize.x() / firstUnits : 0;
    // A first value of 320 pixels over 20 units gives 16 pixels a unit, so 32 pixels must remain
    // after the name for the value to start there and wrap.
    beside = width >= labelWidth + LayoutPixels(2 * pixelsPerUnit);
  }
  if (beside) {
    layout.ValueLeft = labelWidth;
    layout.ValueWidth = width - labelWidth;
    // The cap keeps a field from ending above its name: a 20-pixel name line with 16 pixels of
    // values gives 20 - 16 + 16 = 20.
    layout.PullUp = std::min(labelSize.y(), valuesHeight);
  } else {
    layout.ValueWidth = width;
  }
  return layout;
}

}  // namespace

void MeasureSummary(TDrawContext& context, int width, const TGaiYaoSections& values, TArticleState kind,
                    TIntegerList* hitLines, QPoint* total) {
  QPoint own;
  QPoint& running = total ? *total : own;
  const std::vector<TSummaryField> fields = ShownFields(values, kind);
  for (const TSummaryField& field : fields) {
    const TFieldLayout layout = LayOutField(context, width, kind, field);
    running.ry() += layout.LabelHeight - layout.PullUp;
    for (const TParagraphSection& value : *field.Values) {
      QPoint line(0, running.y()), size;
      MeasureParagraph(context, layout.ValueWidth, value, field.ValueFont, SummaryMeasuringCode(layout.ValueCode), 0, 0,
                       hitLines, &line, size);
      running.ry() += size.y();
    }
    running.setX(std::max(running.x(), layout.Extent));
  }
  if (!fields.empty()) running.ry() += 4 * context.ParagraphGap;
}

void DrawSummary(TDrawContext& context, TCanvas& canvas, int width, TArticleState kind, TBrushStyle brush,
                 const TGaiYaoSections& values, QPoint& point) {
  canvas.SetBrushStyle(brush);
  const std::vector<TSummaryField> fields = ShownFields(values, kind);
  for (const TSummaryField& field : fields) {
    const TFieldLayout layout = LayOutField(context, width, kind, field);
    if (field.Names) {
      if (context.OnPaper() || point.y() + layout.LabelHeight > 0)
        DrawParagraphLeft(context, canvas, 0, width, 0, 0, layout.Label, &field.NameFont, nullptr, point);
      else
        point.ry() += layout.LabelHeight;
    }
    point.ry() -= layout.PullUp;
    // The values start further right, so the field's left edge is kept here and put back before
    // the next field.
    const int x = point.x();
    point.rx() += layout.ValueLeft;
    for (const TParagraphSection& value : *field.Values) {
      QPoint size;
      // The height is needed before drawing, for the test against the canvas top and for stepping
      // over a value that is skipped.
      MeasureParagraph(context, layout.ValueWidth, value, field.ValueFont, SummaryMeasuringCode(layout.ValueCode), 0, 0,
                       nullptr, nullptr, size);
      if (context.OnPaper() || point.y() + size.y() > 0)
        DrawAlignedParagraph(context, canvas, layout.ValueWidth, 0, 0, value, field.ValueFont, layout.ValueCode,
                             nullptr, point);
      else
        point.ry() += size.y();
    }
    point.setX(x);
    if (!context.SelectedText.empty()) context.SelectedText += "\r\n";
  }
  if (!fields.empty()) point.ry() += 4 * context.ParagraphGap;
}
