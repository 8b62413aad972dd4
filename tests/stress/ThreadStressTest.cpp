// Three threads at once over groups written by the writer, as the program runs them while a job's
// dialog is up: a search worker looks phrases up in the dictionaries and marks their hits in the
// articles it finds, the interface thread repaints a viewer's worth of paragraphs, and a print
// worker draws articles onto pages. Each thread reads through its own reader and draws with its
// own drawing context; every round must give what the same work gave on one thread. Built under
// ThreadSanitizer by scripts/tsan, where any data race fails the run.
#include "support/DataGlobalsGuard.h"
#include "support/GroupFixtures.h"
#include "dataaccess/DataInfo.h"
#include "dataaccess/MarkupText.h"
#include "foundation/StructureSettings.h"
#include "platform/GbkText.h"
#include "production/DataMaker.h"
#include "render/Canvas.h"
#include "render/DrawText.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using platform::Gbk;

namespace {

constexpr int kArticles = 60;
constexpr int kParagraphs = 4;

int Rounds() {
  const char* rounds = std::getenv("TORVA_STRESS_ROUNDS");
  return rounds ? std::max(1, std::atoi(rounds)) : 3;
}

// FNV-1a over a run of bytes, added to a running digest.
void Digest(uint64_t& digest, const void* bytes, size_t size) {
  const auto* p = static_cast<const uint8_t*>(bytes);
  for (size_t i = 0; i < size; ++i) digest = (digest ^ p[i]) * 1099511628211ull;
}
void Digest(uint64_t& digest, int64_t value) { Digest(digest, &value, sizeof value); }

// The text of paragraph p of article n of a group: phrases chosen by a fixed rule, so that the
// search terms occur in some articles and not in others.
std::string ParagraphText(int group, int n, int p) {
  static const std::vector<std::string> phrases = {
      Gbk("新闻出版"), Gbk("全文检索"), Gbk("数据组"), Gbk("报纸"), Gbk("文章"), Gbk("图片说明"),
      Gbk("记者报道"), Gbk("中华人民共和国"), "ABC abc", Gbk("经济发展"), Gbk("科学技术"), Gbk("，"),
      Gbk("。"), Gbk("读者来信"), Gbk("２００５年"), Gbk("城市建设")};
  std::string text;
  uint32_t state = uint32_t(group * 7919 + n * 104729 + p * 1299709) | 1;
  for (int k = 0; k < 24; ++k) {
    state = state * 1103515245u + 12345u;
    text += phrases[(state >> 16) % phrases.size()];
  }
  return text;
}

TSectionItem ParagraphItem(const std::string& text) {
  auto paragraph = std::make_unique<TParagraphSection>();
  paragraph->Text = text;
  paragraph->Width = static_cast<float>(MarkupTextWidth(text, 1, TMarkupUnits{}));
  paragraph->Height = 1;
  TSectionItem item;
  item.Kind = skParagraph;
  item.Section = std::move(paragraph);
  return item;
}

// Writes group number `group` of kArticles articles into folder and installs it; its id.
int32_t WriteAndInstall(const std::string& folder, int group) {
  TDataMaker maker(KindBit(asArticle));
  EXPECT_TRUE(maker.OpenOutput(folder));
  for (int n = 0; n < kArticles; ++n) {
    TArticleIndex index;
    TTitleSections titles;
    titles[1].push_back(*ParagraphItem(ParagraphText(group, n, 99)).Record<TParagraphSection>());
    TContentSections content;
    for (int p = 0; p < kParagraphs; ++p) content[1].push_back(ParagraphItem(ParagraphText(group, n, p)));
    TTableImageList tables;
    EXPECT_TRUE(maker.AddArticle(index, titles, content[0], content[1], content[2], tables));
  }
  EXPECT_TRUE(maker.WriteListFile() && maker.FinishKind(asArticle));
  TDataGroupInfo entry;
  entry.Folder = folder;
  EXPECT_EQ(CheckDataGroupFolder(folder, entry.Header, entry.FileMask, -1), gckUsable);
  InstalledGroups.Items.push_back(entry);
  return maker.GetGroupId();
}

TSearchList PhraseSearch(const std::string& phrase) {
  TSearchList search;
  search.Kind = asArticle;
  search.IgnoreCase = 1;
  search.Conditions.push_back(TSearchCondition{0, TStrSearchList{TStrSearch{0, phrase, 0, 1}}, FullTextItem});
  return search;
}

// The search worker's round: every phrase looked up in every group, and the hits of the articles
// found marked in their titles and bodies. With pairBlockBytes every character is common, and the
// pair indexes are built on their worker while the rounds run.
uint64_t SearchRound(const std::vector<int32_t>& groups, uint32_t pairBlockBytes = 0) {
  uint64_t digest = 14695981039346656037ull;
  for (const std::string& phrase : {Gbk("全文检索"), Gbk("报纸文章"), std::string("abc"), Gbk("经济发展科学")}) {
    TSearchList search = PhraseSearch(phrase);
    TFullTextOptions options = FullTextOptionsOf(search);
    options.PairIndexBlockBytes = pairBlockBytes;
    for (int32_t id : groups) {
      if (!SetCurrentGroup(id)) return 0;
      TDataServer& reader = *CurrentDataServer();
      TSearchResults results;
      reader.SearchItemKind(FullTextItem, asArticle, std::get<TStrSearchList>(search.Conditions[0].Terms), options,
                            results);
      for (size_t n = 0; n < results.size(); ++n) {
        if (!results[n].Selected) continue;
        Digest(digest, int64_t(n) << 32 | results[n].Count);
        TArticleIndex index;
        TGaiYaoSections texts;
        TContentSections content;
        if (!reader.LoadArticleFields(int32_t(n), &index, &texts) ||
            !reader.LoadArticleContent(int32_t(n), content, nullptr))
          return 0;
        TGaiYaoItemValues ids;
        reader.GetArticleValueIds(index, ids);
        search.FullTextItems.Include(13);
        reader.MarkContentHits(ids, &search, &texts, &content[0], &content[1], &content[2]);
        for (const auto& item : content[1])
          if (const auto* paragraph = item.Record<TParagraphSection>())
            for (const THitRange& hit : paragraph->Hits) Digest(digest, int64_t(hit.Start) << 32 | hit.Length);
        for (const auto& paragraph : texts[12]) Digest(digest, int64_t(paragraph.Hits.size()));
        for (auto& list : content) ClearSectionList(list);
      }
    }
  }
  return digest;
}

// Draws the bodies of articles from `first` on until `image` is full (or every article is drawn,
// page after page through the context's page-break hook): the digest of the pixels.
uint64_t DrawRound(int32_t group, int first, TDrawContext& context, QImage image) {
  if (!SetCurrentGroup(group)) return 0;
  TDataServer& reader = *CurrentDataServer();
  TFontRecord font;
  InitFontRecord(font, 12, Gbk("宋体"));
  uint64_t digest = 14695981039346656037ull;
  {
    TImageCanvas canvas(image);
    canvas.SetBrushStyle(TBrushStyle::Clear);
    QPoint point(8, 8);
    const int width = image.width() - 16;
    for (int n = first; n < kArticles && point.y() < image.height(); ++n) {
      TContentSections content;
      if (!reader.LoadArticleContent(n, content, nullptr)) return 0;
      for (const auto& item : content[1])
        if (const auto* paragraph = item.Record<TParagraphSection>())
          DrawParagraphLeft(context, canvas, 2, width, 0, context.ParagraphGap, *paragraph, &font, nullptr, point);
      for (auto& list : content) ClearSectionList(list);
    }
  }
  Digest(digest, image.constBits(), size_t(image.sizeInBytes()));
  return digest;
}

// The viewer: a screen pass over a window-sized image.
uint64_t RepaintRound(int32_t group) {
  TDrawContext context(1);
  return DrawRound(group, 0, context, NewCanvasImage(900, 700));
}

// The print job: a pass at a printer's scale whose page breaks start each page again at its top.
uint64_t PrintRound(int32_t group) {
  constexpr int kDpi = 150, kPageHeight = 1500;
  TDrawContext context(-float(kDpi) / 96);
  int pages = 1;
  context.PageBreakHook = [&pages](TCanvas&, int height, QPoint& point) {
    if (point.y() + height <= kPageHeight) return;
    ++pages;
    point.setY(8);
  };
  uint64_t digest = DrawRound(group, kArticles / 2, context, NewCanvasImage(1200, kPageHeight, kDpi));
  Digest(digest, pages);
  return digest;
}

class ThreadStress : public testing::Test {
 protected:
  void SetUp() override {
    InstalledGroups = {};
    SetDefaultSystemParam(SystemParam);
    SystemParam.WorkDir = work_.Path();
  }
  TDataGlobalsGuard globals_;
  fixtures::TScratchFolder work_, first_, second_;
};

}  // namespace

TEST_F(ThreadStress, SearchRepaintAndPrintAtOnceGiveWhatOneThreadGives) {
  const std::vector<int32_t> groups = {WriteAndInstall(first_.Path(), 1), WriteAndInstall(second_.Path(), 2)};
  ASSERT_NE(groups[0], groups[1]);

  // The same work on this thread alone.
  const uint64_t searched = SearchRound(groups), repainted = RepaintRound(groups[0]), printed = PrintRound(groups[1]);
  ASSERT_NE(searched, 0u);
  ASSERT_NE(repainted, 0u);
  ASSERT_NE(printed, 0u);

  const int rounds = Rounds();
  std::atomic<int> searchDifferences = 0, printDifferences = 0, running = 3;
  std::thread searcher([&] {
    for (int r = 0; r < rounds; ++r) searchDifferences += SearchRound(groups) != searched;
    --running;
  });
  std::thread pairSearcher([&] {
    for (int r = 0; r < rounds; ++r) {
      searchDifferences += SearchRound(groups, 1) != searched;
      if (r == 0) pairindex::WaitForPairIndexes();  // the later rounds use them
    }
    --running;
  });
  std::thread printer([&] {
    for (int r = 0; r < rounds; ++r) printDifferences += PrintRound(groups[1]) != printed;
    --running;
  });
  // The interface thread repaints until both workers are done, keeping its event loop turning as a
  // job's modal dialog does.
  int repaints = 0, repaintDifferences = 0;
  while (running > 0 || repaints < rounds) {
    repaintDifferences += RepaintRound(groups[0]) != repainted;
    ++repaints;
    QCoreApplication::processEvents();
  }
  searcher.join();
  pairSearcher.join();
  printer.join();

  EXPECT_EQ(searchDifferences, 0);
  EXPECT_EQ(printDifferences, 0);
  EXPECT_EQ(repaintDifferences, 0) << "of " << repaints << " repaints";
}
