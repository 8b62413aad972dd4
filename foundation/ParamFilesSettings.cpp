// The settings records, their pictures, the chart and series settings and the used-word histories
// as content blocks of the parameter file. The plain parts travel as the fixed byte images of the
// settings unit (StructureSettings.h), sliced and ordered as the blocks below give them.

#include "foundation/FileFormats.h"
#include "foundation/ParamFiles.h"
#include "foundation/ParamFilesBlocks.h"

#include <QBuffer>
#include <QByteArray>

#include <utility>

using namespace param_files;

namespace {

// A run of plain bytes of a record image: where it lies in the record and how long it is.
struct TImagePart {
  size_t Offset;
  size_t Size;
};

bool WriteImagePart(TStream& s, const std::vector<uint8_t>& image, TImagePart part) {
  return s.WriteBuffer(image.data() + part.Offset, int64_t(part.Size));
}

bool ReadImagePart(TStream& s, std::vector<uint8_t>& image, TImagePart part) {
  return s.ReadBuffer(image.data() + part.Offset, int64_t(part.Size));
}

}  // namespace

// ---- Settings -----------------------------------------------------------------------------------
//
// One block:
//   the plain part (SystemParamPlainSize = 11629 bytes)
//   per kind (five): i32 count, that many bytes: the summary-item rows of ListItems
//   string HeaderText; string FooterText; string ResultFile
// then three picture blocks: BackPicture, PrintBackPicture, ThumbPicture.
// WorkDir is the program's own and never stored.

bool WriteSystemParam(TStream& stream, const TSystemParam& param) {
  TBufferStream payload;
  bool ok = WriteSystemParamPlain(payload, param);
  for (const TGaiYaoItemList& rows : param.ListItems) {
    ok = ok && payload.WriteI32(static_cast<int32_t>(rows.size())) &&
         payload.WriteBuffer(rows.data(), int64_t(rows.size()));
  }
  ok = ok && payload.WriteString(param.HeaderText) && payload.WriteString(param.FooterText) &&
       payload.WriteString(param.ResultFile);
  return ok && WriteBlock(stream, payload) && WritePictureBlock(stream, param.BackPicture) &&
         WritePictureBlock(stream, param.PrintBackPicture) &&
         WritePictureBlock(stream, param.ThumbPicture);
}

bool ReadSystemParam(TStream& stream, TSystemParam& param) {
  TBufferStream payload;
  if (!ReadBlock(stream, payload) || !ReadSystemParamPlain(payload, param)) return false;
  for (TGaiYaoItemList& rows : param.ListItems) {
    int32_t count = 0;
    if (!ReadCount(payload, count, 1)) return false;
    rows.resize(size_t(count));
    payload.ReadBuffer(rows.data(), count);
    for (uint8_t row : rows) {
      if (row >= SummaryItemCount) return false;
    }
  }
  return payload.ReadString(param.HeaderText) && payload.ReadString(param.FooterText) &&
         payload.ReadString(param.ResultFile) && ReadPictureBlock(stream, param.BackPicture) &&
         ReadPictureBlock(stream, param.PrintBackPicture) &&
         ReadPictureBlock(stream, param.ThumbPicture);
}

// ---- Pictures -----------------------------------------------------------------------------------
//
// One block: the picture's bytes in a file format, then one byte, the file-type code
// (FileFormats.h); empty for no picture. Pictures are held as plain images, which do not remember
// the file they came from; they are written as bitmaps so that saving again never loses quality.

bool WritePictureBlock(TStream& stream, const std::shared_ptr<QImage>& picture) {
  TBufferStream payload;
  if (picture && !picture->isNull()) {
    const TFileFormatInfo* bitmap = FileFormats().FindByClassName(GraphicClassName(gcBitmap));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!bitmap || !buffer.open(QIODevice::WriteOnly) ||
        !picture->save(&buffer, QImageFormatOf(gcBitmap)) ||
        !payload.WriteBuffer(bytes.constData(), bytes.size()) || !payload.WriteU8(bitmap->Code))
      return false;
  }
  return WriteBlock(stream, payload);
}

bool ReadPictureBlock(TStream& stream, std::shared_ptr<QImage>& picture) {
  picture.reset();
  TBufferStream payload;
  if (!ReadBlock(stream, payload)) return false;
  if (payload.Size() == 0) return true;
  const int64_t size = payload.Size() - 1;
  const TFileFormatInfo* row = FileFormats().FindByCode(payload.Bytes()[size]);
  const char* format = row ? QImageFormatOf(row->GraphicClass) : nullptr;
  if (!format) return true;  // no picture class, or one this program cannot read (metafiles)
  auto image = std::make_shared<QImage>();
  if (size > INT32_MAX || !image->loadFromData(payload.Bytes(), static_cast<int>(size), format))
    return false;
  picture = std::move(image);
  return true;
}

// ---- Chart --------------------------------------------------------------------------------------
//
// One block of the record's plain parts, in this order (record offsets):
//   u8 style (4); legend, 94 bytes (1365); 3-D view, 31 (1459); zoom, 31 (1490); panel, 36 (1521);
//   the three walls, 75 (5); per axis (five): 221 plain bytes, string title, string value format;
//   per title (title, footer): 66 plain bytes, string text
// then the background picture as a picture block.

namespace {

const TImagePart kChartHeadParts[] = {
    {ChartSeriesTypeOffset, 1},
    {ChartLegendOffset, ChartLegendSize},
    {ChartView3DOffset, ChartView3DSize},
    {ChartZoomOffset, ChartZoomSize},
    {ChartPanelOffset, ChartPanelSize},
    {ChartWallOffset, 3 * ChartWallSize},
};

TImagePart AxisPart(size_t axis) {
  return {ChartAxisOffset + axis * ChartAxisSize, ChartAxisPlainSize};
}
TImagePart TitlePart(size_t title) {
  return {ChartTitleOffset + title * ChartTitleSize, ChartTitlePlainSize};
}

}  // namespace

bool WriteChartProperties(TStream& stream, const TChartProperties& properties) {
  TBufferStream payload;
  const std::vector<uint8_t> image = ChartRecordBytes(properties);
  bool ok = true;
  for (const TImagePart& part : kChartHeadParts) ok = ok && WriteImagePart(payload, image, part);
  for (size_t a = 0; a < properties.Axes.size(); ++a) {
    ok = ok && WriteImagePart(payload, image, AxisPart(a)) &&
         payload.WriteString(properties.Axes[a].Texts.Caption) &&
         payload.WriteString(properties.Axes[a].Texts.ValuesFormat);
  }
  for (size_t t = 0; t < properties.Titles.size(); ++t) {
    ok = ok && WriteImagePart(payload, image, TitlePart(t)) &&
         payload.WriteString(properties.Titles[t].Text);
  }
  return ok && WriteBlock(stream, payload) && WritePictureBlock(stream, properties.BackPicture);
}

bool ReadChartProperties(TStream& stream, TChartProperties& properties) {
  TBufferStream payload;
  if (!ReadBlock(stream, payload)) return false;
  std::vector<uint8_t> image(ChartRecordSize, 0);
  for (const TImagePart& part : kChartHeadParts) {
    if (!ReadImagePart(payload, image, part)) return false;
  }
  std::array<TAxisString, std::tuple_size_v<TAxisPropList>> axisTexts;
  for (size_t a = 0; a < axisTexts.size(); ++a) {
    if (!ReadImagePart(payload, image, AxisPart(a)) || !payload.ReadString(axisTexts[a].Caption) ||
        !payload.ReadString(axisTexts[a].ValuesFormat))
      return false;
  }
  std::array<std::string, std::tuple_size_v<TTitlePropList>> titleTexts;
  for (size_t t = 0; t < titleTexts.size(); ++t) {
    if (!ReadImagePart(payload, image, TitlePart(t)) || !payload.ReadString(titleTexts[t]))
      return false;
  }
  if (!ReadChartRecordBytes(image, properties)) return false;
  for (size_t a = 0; a < axisTexts.size(); ++a) properties.Axes[a].Texts = std::move(axisTexts[a]);
  for (size_t t = 0; t < titleTexts.size(); ++t) properties.Titles[t].Text = std::move(titleTexts[t]);
  return ReadPictureBlock(stream, properties.BackPicture);
}

// ---- Series -------------------------------------------------------------------------------------
//
// One block: the texts at record offsets 351, 355, 343, 347 (value format, percent format, label
// of the collected rest, shape text) as strings, then the plain bytes in runs of
//   7 (336), 76 (0), 14 (94), 33 (108), 24 (141), 42 (165), 10 (207), 82 (217), 23 (313),
//   14 (299), 18 (76)

namespace {

const TImagePart kSeriesParts[] = {
    {336, 7},   {0, 76},   {94, 14},   {108, 33},  {141, 24}, {165, 42},
    {207, 10},  {217, 82}, {313, 23},  {299, 14},  {76, 18},
};

// The texts in their stored order; Series is TSeriesProperties with or without const.
template <typename Series>
auto SeriesTexts(Series& p) {
  return std::array{&p.ValueFormat, &p.PercentFormat, &p.OtherSliceLabel, &p.ShapeText};
}

}  // namespace

bool WriteSeriesProperties(TStream& stream, const TSeriesProperties& properties) {
  TBufferStream payload;
  bool ok = true;
  for (const std::string* text : SeriesTexts(properties))
    ok = ok && payload.WriteString(*text);
  const std::vector<uint8_t> image = SeriesRecordBytes(properties);
  for (const TImagePart& part : kSeriesParts) ok = ok && WriteImagePart(payload, image, part);
  return ok && WriteBlock(stream, payload);
}

bool ReadSeriesProperties(TStream& stream, TSeriesProperties& properties) {
  TBufferStream payload;
  if (!ReadBlock(stream, payload)) return false;
  std::array<std::string, 4> texts;
  for (std::string& text : texts) {
    if (!payload.ReadString(text)) return false;
  }
  std::vector<uint8_t> image(SeriesRecordSize, 0);
  for (const TImagePart& part : kSeriesParts) {
    if (!ReadImagePart(payload, image, part)) return false;
  }
  if (!ReadSeriesRecordBytes(image, properties)) return false;
  const auto targets = SeriesTexts(properties);
  for (size_t i = 0; i < texts.size(); ++i) *targets[i] = std::move(texts[i]);
  return true;
}

// ---- Used words ---------------------------------------------------------------------------------
//
// One block: for rows 0 to 37, i32 word count, then per word: string Text, usage record (12 bytes).

namespace {
constexpr int StoredWordRows = RunningNumberItem;  // rows 0 to 37
}

bool WriteItemWords(TStream& stream, const std::array<TGYItemWords, SummaryItemCount>& words) {
  TBufferStream payload;
  bool ok = true;
  for (int row = 0; row < StoredWordRows; ++row) {
    ok = ok && payload.WriteI32(static_cast<int32_t>(words[size_t(row)].size()));
    for (const TGYItemWord& word : words[size_t(row)])
      ok = ok && payload.WriteString(word.Text) && WriteUsage(payload, word.Usage);
  }
  return ok && WriteBlock(stream, payload);
}

bool ReadItemWords(TStream& stream, std::array<TGYItemWords, SummaryItemCount>& words) {
  for (TGYItemWords& row : words) row.clear();
  TBufferStream payload;
  if (!ReadBlock(stream, payload)) return false;
  std::array<TGYItemWords, SummaryItemCount> read;
  for (int row = 0; row < StoredWordRows; ++row) {
    int32_t count = 0;
    if (!ReadCount(payload, count, StringMinSize + UsageSize)) return false;
    read[size_t(row)].resize(size_t(count));
    for (TGYItemWord& word : read[size_t(row)]) {
      if (!payload.ReadString(word.Text) || !ReadUsage(payload, word.Usage)) return false;
    }
  }
  words = std::move(read);
  return true;
}
