#pragma once
// What the statistics window writes besides its chart: the title and footer texts built from their
// templates, the counts as a web page and as a typesetting table. Everything read here comes in
// through TStatisticsPage, so the tables are the same whether the window or a test asks.

#include "foundation/CountedLists.h"
#include "foundation/StructureRecords.h"
#include "foundation/StructureSettings.h"
#include "foundation/ToolsDates.h"
#include "search/Statistics.h"

#include <cstdint>
#include <string>
#include <vector>

// What the ampersand codes of a title template stand for.
struct TTitleContext {
  TArticleState Kind = asArticle;
  const TItemKeyWordList* Keywords = nullptr;
  uint8_t Segmentation = ssYear;
  TStatisticsPeriod Period;
  // The captions of the checked segmentation, unit and series-type commands, accelerator removed.
  std::string SegmentationCaption;
  std::string UnitCaption;
  std::string SeriesTypeCaption;
  // The period as the current data group writes its dates and pages: "start page到end page".
  std::string PeriodText;
  std::string ProductTitle;
  TDateType Today;
  TTimeType Now;
};

// The template with its codes replaced (see the table of codes in the .cpp), in the current script.
std::string ExpandTitleTemplate(const std::string& templateText, const TTitleContext& context);

// The lines of a text, split at CR LF, LF or CR; a text ending in a line break has no empty last
// line.
TTextStrList TextLines(const std::string& text);

// One expanded title or footer: its lines and alignment (0 left, 1 right, 2 centre).
struct TTitleLines {
  TTextStrList Lines;
  uint8_t Alignment = 2;
};

// The counts as the tables show them.
struct TStatisticsPage {
  TArticleState Kind = asArticle;
  const TItemKeyWordList* Keywords = nullptr;
  const TSegmentInformation* Segments = nullptr;
  std::string SegmentName;  // the head of the segment column: 年度, 月份 ...
  TTitleLines Title;
  TTitleLines Footer;
  std::string ProductTitle;
  TFontRecord BodyFont;
  TFontRecord TableFont;
  TFontRecord TitleFont;
  TFontRecord FooterFont;
  int32_t TableLineColor = 0;
};

// The page's fixed fonts and colours from the settings, its titles from the chart settings.
void FillPageFromSettings(TStatisticsPage& page);

// The web page of the counts, one line per entry; every text from the archive or the user is
// escaped. Keyword groups without keywords have no columns and are left out.
TTextStrList WriteHtmlTable(const TStatisticsPage& page);

// The typesetting table (华光表) of the counts; lines end without CR LF, the caller adds them.
TTextStrList WriteTypesetTable(const TStatisticsPage& page);
