// Threads at once over groups written by the writer, as the program runs them while a job's
// dialog is up: a search worker looks phrases up in the dictionaries and marks their hits in the
// articles it finds, the interface thread repaints a viewer's worth of paragraphs, a print worker
// draws articles onto pages, and the workers of an export and of a web site write a new group and
// a site from the installed ones. Each thread reads through its own reader and draws with its own
// drawing context. The formatted-text and tagged-text workers write the same groups out as text.
// Every round must give what the same work gave on one thread. Built under
// ThreadSanitizer by scripts/tsan, where any data race fails the run.
#include "support/DataGlobalsGuard.h"
#include "support/GroupFixtures.h"
#include "dataaccess/Catalogue.h"
#include "dataaccess/Data2005.h"
#include "dataaccess/DataInfo.h"
#include "dataaccess/MarkupText.h"
#include "foundation/StructureSettings.h"
#include "platform/GbkText.h"
#include "production/DataMaker.h"
#include "production/ExportGroup.h"
#include "production/RevertText.h"
#include "render/Canvas.h"
#include "render/DrawText.h"
#include "search/Searching.h"
#include "webout/FormatText.h"
#include "webout/WebSiteThread.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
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

// ---- Jobs with a worker of their own ------------------------------------------------------------

// What a group holds, its id aside: the titles and bodies of its articles.
uint64_t GroupDigest(const std::string& folder) {
  TData2005 reader;
  reader.Open(folder);
  uint64_t digest = 14695981039346656037ull;
  Digest(digest, reader.GetRecordCount(asArticle));
  for (int32_t n = 0; n < reader.GetRecordCount(asArticle); ++n) {
    TArticleIndex index;
    TTitleSections titles;
    TContentSections content;
    if (!reader.ReadArticleIndex(n, index, titles) || !reader.LoadArticleContent(n, content, nullptr)) return 0;
    for (const auto& paragraph : titles[1]) Digest(digest, paragraph.Text.data(), paragraph.Text.size());
    for (const auto& item : content[1])
      if (const auto* paragraph = item.Record<TParagraphSection>())
        Digest(digest, paragraph->Text.data(), paragraph->Text.size());
    for (auto& list : content) ClearSectionList(list);
  }
  return digest;
}

// Every file below a folder: its path there and its bytes, in path order.
uint64_t FolderDigest(const std::string& folder) {
  namespace fs = std::filesystem;
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  uint64_t digest = 14695981039346656037ull;
  for (const fs::path& file : files) {
    const std::string name = fs::relative(file, folder).generic_string();
    std::ifstream in(file, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    Digest(digest, name.data(), name.size());
    Digest(digest, bytes.data(), bytes.size());
  }
  return digest;
}

// The merge of the installed groups in use into folder, as its dialog sets it up.
std::unique_ptr<TDeriveJob> MergeJob(const std::string& folder) {
  auto job = std::make_unique<TDeriveJob>();
  job->Mode = dmMerge;
  job->OutputFolder = folder;
  job->Collector = [](int, TItemIndexList& list) {
    for (const int32_t id : GroupIdsInUse()) AddItemIndex(list, id, nullptr);
  };
  return job;
}

// A job's worker as its dialog runs it, round after round: made on this thread, where it takes its
// snapshot, and started; its completion hook, here too, digests what the round wrote (0 for a
// round that failed).
class TWorkerRounds {
 public:
  using TMake = std::function<TTORVAThread*(int round)>;
  using TDigestOf = std::function<uint64_t(int round)>;
  TWorkerRounds(int rounds, TMake make, TDigestOf digest)
      : rounds_(rounds), make_(std::move(make)), digest_(std::move(digest)) {}

  // Starts the next round when none runs; false once the last one has ended.
  bool Turn() {
    if (running_) return true;
    if (started_ == rounds_) return false;
    const int round = started_++;
    TTORVAThread* worker = make_(round);
    worker->OnTerminate = [this, round](TTORVAThread* sender) {
      Digests.push_back(sender->Status == TTORVAThread::tsNormal ? digest_(round) : 0);
      running_ = false;
    };
    running_ = true;
    worker->start();
    return true;
  }

  std::vector<uint64_t> Digests;

 private:
  const int rounds_;
  const TMake make_;
  const TDigestOf digest_;
  int started_ = 0;
  bool running_ = false;
};

// The export's rounds: the merge into a folder of each round's own.
TWorkerRounds ExportRounds(const fixtures::TScratchFolder& output, int rounds) {
  const auto folder = [&output](int round) { return output.Path() + "export" + std::to_string(round) + "/"; };
  return TWorkerRounds(
      rounds, [folder](int round) { return new TDeriveThread(MergeJob(folder(round))); },
      [folder](int round) { return GroupDigest(folder(round)); });
}

// Rounds of a job that writes a folder of files: each round into a folder of its own whose name
// starts with prefix, digested file for file.
TWorkerRounds FolderRounds(const fixtures::TScratchFolder& output, const std::string& prefix, int rounds,
                           std::function<TTORVAThread*(const std::string& folder)> make) {
  const auto folder = [&output, prefix](int round) { return output.Path() + prefix + std::to_string(round) + "/"; };
  return TWorkerRounds(
      rounds, [folder, make](int round) { return make(folder(round)); },
      [folder](int round) { return FolderDigest(folder(round)); });
}

// The web site's rounds: the site of the groups, from the program's own templates.
TWorkerRounds SiteRounds(const fixtures::TScratchFolder& output, const std::string& prefix,
                         const std::vector<int32_t>& groups, int rounds) {
  return FolderRounds(output, prefix, rounds, [groups](const std::string& folder) {
    auto* worker = new TWebSiteThread;
    worker->DataGroups = groups;
    worker->SetTargetPath(folder);
    worker->SetBaseAddress("http://127.0.0.1:8080");
    return worker;
  });
}

// The formatted text's rounds: every article of the groups, one file each.
TWorkerRounds FormatTextRounds(const fixtures::TScratchFolder& output, const std::string& prefix,
                               const std::vector<int32_t>& groups, int rounds) {
  return FolderRounds(output, prefix, rounds, [groups](const std::string& folder) {
    auto* worker = new TthdFormatText;
    TFormatTextJob& job = worker->Job;
    CollectExportItems(esWholeGroups, asArticle, groups, {}, job.WorkList);
    job.SplitMode = fsArticle;
    job.SetTemplateFile(std::string(TORVA_TEST_DATA) + "/webout/formattext/templates/Layout.xml");
    job.SetTextPath(folder + "text");
    job.SetPicturePath(folder + "pictures");
    job.SetLayoutPath(folder + "layout");
    return worker;
  });
}

// The tagged text's rounds: every article of the groups with its tag files.
TWorkerRounds RevertRounds(const fixtures::TScratchFolder& output, const std::string& prefix,
                           const std::vector<int32_t>& groups, int rounds) {
  return FolderRounds(output, prefix, rounds, [groups](const std::string& folder) {
    auto job = std::make_unique<TRevertJob>();
    CollectExportItems(esWholeGroups, asArticle, groups, nullptr, job->WorkList);
    for (const int kind : {RevertTextFolder, RevertPictureFolder, RevertTableFolder, RevertPageFolder})
      job->SetKindPath(kind, folder + "kind" + std::to_string(kind));
    job->SetListPath(folder + "lists");
    job->TagIniPath = folder + "TORVA.INI";
    job->GlyphIndexPath = folder + "RIVIRA.QVF";
    job->WorkFolder = SystemParam.WorkDir;
    return new TRevertThread(std::move(job));
  });
}

// Lets the workers' ends be handled and their objects go.
void SettleWorkers() {
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// What the one round of a job writes when it runs alone.
uint64_t AloneDigest(TWorkerRounds alone) {
  while (alone.Turn()) QCoreApplication::processEvents();
  SettleWorkers();
  EXPECT_EQ(alone.Digests.size(), 1u);
  return alone.Digests.empty() ? 0 : alone.Digests[0];
}

// The rounds of the search worker and of the repaint that gave other than they give alone.
struct TDifferences {
  int Searches = 0, Repaints = 0;
  int RepaintsMade = 0;
};

// Runs the jobs' rounds beside a search worker while this thread repaints and keeps its event loop
// turning, as a job's modal dialog does, until every round of each has ended.
TDifferences RunBesideSearchAndRepaint(const std::vector<int32_t>& groups, int rounds,
                                       const std::vector<TWorkerRounds*>& jobs) {
  const uint64_t searched = SearchRound(groups), repainted = RepaintRound(groups[0]);
  EXPECT_NE(searched, 0u);
  std::atomic<int> searchDifferences = 0;
  std::atomic<bool> searching = true;
  std::thread searcher([&] {
    for (int r = 0; r < rounds; ++r) searchDifferences += SearchRound(groups) != searched;
    searching = false;
  });
  TDifferences differences;
  for (;;) {
    bool working = false;
    for (TWorkerRounds* job : jobs) working = job->Turn() || working;
    if (!working && !searching && differences.RepaintsMade >= rounds) break;
    differences.Repaints += RepaintRound(groups[0]) != repainted;
    ++differences.RepaintsMade;
    QCoreApplication::processEvents();
  }
  searcher.join();
  SettleWorkers();
  differences.Searches = searchDifferences;
  return differences;
}

class ThreadStress : public testing::Test {
 protected:
  void SetUp() override {
    InstalledGroups = {};
    SetDefaultSystemParam(SystemParam);
    SystemParam.WorkDir = work_.Path();
  }
  // The two groups, written and installed.
  std::vector<int32_t> WriteGroups() {
    return {WriteAndInstall(first_.Path(), 1), WriteAndInstall(second_.Path(), 2)};
  }

  // The merge run alone on this thread.
  uint64_t ExportedAlone() {
    auto job = MergeJob(output_.Path() + "alone/");
    job->TakeSnapshot();
    if (!job->Run()) return 0;
    TData2005 merged;
    merged.Open(output_.Path() + "alone/");
    EXPECT_EQ(merged.GetRecordCount(asArticle), 2 * kArticles);
    return GroupDigest(output_.Path() + "alone/");
  }

  TDataGlobalsGuard globals_;
  fixtures::TScratchFolder work_, first_, second_, output_;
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

// Searches handed to the search engine's thread one after another, every third stopped at its first
// progress report, while the interface thread repaints: each search that ran to its end finds what
// the same search finds on this thread.
TEST_F(ThreadStress, SearchesOnTheSearchThreadFindWhatOneThreadFinds) {
  const std::vector<int32_t> groups = WriteGroups();
  const uint64_t repainted = RepaintRound(groups[0]);
  const auto hitsOf = [](const TIndexTreeNode* node) {
    uint64_t digest = 14695981039346656037ull;
    if (node)
      for (const TItemIndex& entry : node->Items->Items)
        for (size_t i = 0; i < entry.Kinds[asArticle].size() && i < entry.Hits.size(); ++i)
          Digest(digest, int64_t(entry.Kinds[asArticle][i]) << 32 | entry.Hits[i]);
    return digest;
  };
  const std::string phrase = Gbk("全文检索");
  auto alone = std::make_unique<TSearchList>(PhraseSearch(phrase));
  const TSearchSnapshot snapshot = TakeSearchSnapshot(*alone);
  std::atomic<uint8_t> status{0};
  TIndexTreeNode* node = RunSearch(alone, nullptr, snapshot, status, {});
  ASSERT_TRUE(node);
  const uint64_t expected = hitsOf(node);
  FreeTreeNodes(node);

  int searchDifferences = 0, repaintDifferences = 0;
  for (int r = 0; r < 3 * Rounds(); ++r) {
    const bool stop = r % 3 == 2;
    bool ended = false;
    auto search = std::make_unique<TSearchList>(PhraseSearch(phrase));
    TSearchSnapshot searchSnapshot = TakeSearchSnapshot(*search);
    auto* thread = new TSearchThread(std::move(search), nullptr, std::move(searchSnapshot));
    thread->OnProgress = [stop](TSearchThread* sender, int32_t, int32_t) {
      if (stop) sender->Cancel();
    };
    thread->OnTerminate = [&](TTORVAThread* sender) {
      if (sender->Status == TTORVAThread::tsNormal)
        searchDifferences += hitsOf(static_cast<TSearchThread*>(sender)->ResultNode()) != expected;
      else
        searchDifferences += !stop;
      ended = true;
    };
    thread->StartOnSearchWorker();
    while (!ended) {
      repaintDifferences += RepaintRound(groups[0]) != repainted;
      QCoreApplication::processEvents();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  EXPECT_EQ(searchDifferences, 0);
  EXPECT_EQ(repaintDifferences, 0);
}

// The export's worker beside the search worker while the interface thread repaints: the merged group
// each round writes is the one the merge writes alone.
TEST_F(ThreadStress, ExportBesideSearchAndRepaintWritesWhatItWritesAlone) {
  const std::vector<int32_t> groups = WriteGroups();
  const uint64_t exported = ExportedAlone();
  ASSERT_NE(exported, 0u);

  const int rounds = Rounds();
  TWorkerRounds exports = ExportRounds(output_, rounds);
  const TDifferences differences = RunBesideSearchAndRepaint(groups, rounds, {&exports});

  EXPECT_EQ(differences.Searches, 0);
  EXPECT_EQ(differences.Repaints, 0) << "of " << differences.RepaintsMade << " repaints";
  EXPECT_EQ(exports.Digests, std::vector<uint64_t>(size_t(rounds), exported));
}

// The export reads nothing of the installed list while it runs: the interface thread changes the
// list under it, as the data-group manager could once the export's dialog stops being modal, and
// every round still writes what the merge writes alone.
TEST_F(ThreadStress, ExportKeepsToItsSnapshotWhileTheInstalledListChanges) {
  WriteGroups();
  const uint64_t exported = ExportedAlone();
  ASSERT_NE(exported, 0u);

  const int rounds = Rounds();
  TWorkerRounds exports = ExportRounds(output_, rounds);
  const TDataGroupList installed = InstalledGroups;
  TDataGroupInfo other = installed.Items[0];
  other.Folder = work_.Path();
  while (exports.Turn()) {
    // Set up every round with the list as it was; grown and moved while the round runs.
    for (int k = 0; k < 8; ++k) InstalledGroups.Items.push_back(other);
    InstalledGroups.Items[0].InUse = 0;
    CataloguePrefixMarks[0] = Gbk("特刊");
    QCoreApplication::processEvents();
    InstalledGroups = installed;
    CataloguePrefixMarks[0].clear();
  }
  SettleWorkers();

  EXPECT_EQ(exports.Digests, std::vector<uint64_t>(size_t(rounds), exported));
}

// The web site's worker beside the export's and the search worker while the interface thread
// repaints: each round writes the site the job writes alone, file for file.
TEST_F(ThreadStress, WebSiteBesideExportSearchAndRepaintWritesWhatItWritesAlone) {
  const std::vector<int32_t> groups = WriteGroups();
  EditionFeatures = DefaultEditionFeatures();  // the article kind is published
  CatalogueItems = {13, 3, 4, 16};             // 标题, 日期, 版号, 作者
  const uint64_t exported = ExportedAlone();
  const uint64_t published = AloneDigest(SiteRounds(output_, "alone", groups, 1));
  ASSERT_NE(published, 0u);
  for (const int32_t id : groups)
    EXPECT_TRUE(std::filesystem::is_directory(output_.Path() + "alone0/Article/Contents/" + GroupHex(id)));

  const int rounds = Rounds();
  TWorkerRounds exports = ExportRounds(output_, rounds), sites = SiteRounds(output_, "site", groups, rounds);
  const TDifferences differences = RunBesideSearchAndRepaint(groups, rounds, {&exports, &sites});

  EXPECT_EQ(differences.Searches, 0);
  EXPECT_EQ(differences.Repaints, 0) << "of " << differences.RepaintsMade << " repaints";
  EXPECT_EQ(exports.Digests, std::vector<uint64_t>(size_t(rounds), exported));
  EXPECT_EQ(sites.Digests, std::vector<uint64_t>(size_t(rounds), published));
}

// The formatted-text and tagged-text workers beside the web site's, the search worker and the
// repaint: each round writes what the job writes alone, file for file.
TEST_F(ThreadStress, TextJobsBesideWebSiteSearchAndRepaintWriteWhatTheyWriteAlone) {
  const std::vector<int32_t> groups = WriteGroups();
  EditionFeatures = DefaultEditionFeatures();
  CatalogueItems = {13, 3, 4, 16};
  const uint64_t published = AloneDigest(SiteRounds(output_, "alone-site", groups, 1));
  const uint64_t formatted = AloneDigest(FormatTextRounds(output_, "alone-format", groups, 1));
  const uint64_t reverted = AloneDigest(RevertRounds(output_, "alone-revert", groups, 1));
  ASSERT_NE(formatted, 0u);
  ASSERT_NE(reverted, 0u);
  ASSERT_TRUE(std::filesystem::exists(output_.Path() + "alone-format0/text/" + GroupHex(groups[1]) + "/A00000001.xml"));

  const int rounds = Rounds();
  TWorkerRounds sites = SiteRounds(output_, "site", groups, rounds),
                texts = FormatTextRounds(output_, "format", groups, rounds),
                reverts = RevertRounds(output_, "revert", groups, rounds);
  const TDifferences differences = RunBesideSearchAndRepaint(groups, rounds, {&sites, &texts, &reverts});

  EXPECT_EQ(differences.Searches, 0);
  EXPECT_EQ(differences.Repaints, 0) << "of " << differences.RepaintsMade << " repaints";
  EXPECT_EQ(sites.Digests, std::vector<uint64_t>(size_t(rounds), published));
  EXPECT_EQ(texts.Digests, std::vector<uint64_t>(size_t(rounds), formatted));
  EXPECT_EQ(reverts.Digests, std::vector<uint64_t>(size_t(rounds), reverted));
}

// The web-site, formatted-text and tagged-text jobs read nothing of the installed list or of the
// settings while they run: the interface thread changes both under them, as the data-group manager
// or the settings dialog could once a job's dialog stops being modal, and every round still writes
// what the job writes alone.
TEST_F(ThreadStress, OutputJobsKeepToTheirSnapshotsWhileTheProgramChanges) {
  const std::vector<int32_t> groups = WriteGroups();
  EditionFeatures = DefaultEditionFeatures();
  CatalogueItems = {13, 3, 4, 16};
  using TMakeRounds = TWorkerRounds (*)(const fixtures::TScratchFolder&, const std::string&,
                                        const std::vector<int32_t>&, int);
  const std::pair<const char*, TMakeRounds> jobs[] = {
      {"site", SiteRounds}, {"format", FormatTextRounds}, {"revert", RevertRounds}};
  const TDataGroupList installed = InstalledGroups;
  const TSystemParam settings = SystemParam;
  TDataGroupInfo other = installed.Items[0];
  other.Folder = work_.Path();
  for (const auto& [name, make] : jobs) {
    const uint64_t alone = AloneDigest(make(output_, std::string("alone-") + name, groups, 1));
    ASSERT_NE(alone, 0u) << name;
    const int rounds = Rounds();
    TWorkerRounds changed = make(output_, std::string("changed-") + name, groups, rounds);
    while (changed.Turn()) {
      // Each round is set up with the program as it was; changed while the round runs.
      for (int k = 0; k < 8; ++k) InstalledGroups.Items.push_back(other);
      InstalledGroups.Items[0].Folder = work_.Path();
      InstalledGroups.Items[1].Name = Gbk("改名");
      for (auto& indent : SystemParam.ParagraphIndent) indent += 3;
      SystemParam.RowSpace += 5;
      SystemParam.ShowItemNames.fill(1);
      QCoreApplication::processEvents();
      InstalledGroups = installed;
      SystemParam = settings;
    }
    SettleWorkers();
    EXPECT_EQ(changed.Digests, std::vector<uint64_t>(size_t(rounds), alone)) << name;
  }
}
