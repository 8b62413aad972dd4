#pragma once
// The formatted-text export: the articles or page images of a work list written as text files in
// the form a user template gives (XML for another system, tagged text, an HTML fragment). The
// template is GBK text with template tags (render/TemplateTags.h) that are replaced by the item's
// data; sub-templates, named by tag attributes, expand the pictures, page images and articles that
// belong to an item and the values of multi-valued summary items. Pictures, thumbnails, table
// pictures, page pictures and page files that the templates name are written beside the text.
//
// Output layout, hex8 being the data group's id in eight upper-case hexadecimal digits:
//
//   file                                   folder        name
//   text, split by month                   TextPath      hex8/A + yyyymm + ext
//   text, split by date                    TextPath      hex8/A + yyyymmdd + ext
//   text, split by article, lines or size  TextPath      hex8/A + running number in 8 hex digits + ext
//   text, split by page image              TextPath      hex8/L + page key + ext
//   picture, its thumbnail (File tag)      PicturePath   hex8/P + picture key + .JPG, hex8/T + ...
//   picture, table picture, page picture   PicturePath   hex8/P|T + number in 8 hex digits + .jpg,
//     of an article (GYItem 关联)                         hex8/L + page key + .jpg
//   page file                              LayoutPath    hex8/ + page key + .PDF
//   page picture, page thumbnail           LayoutPath    hex8/P + page key + .JPG, hex8/T + ...
//
// ext is the template file's extension. Keys are digits with zeros for blanks: the date key is the
// year in 4 digits and the month and day in 2 each (when the date has them and the group's date
// formats show them); the page key is the date key and the first page number (PackedNumberText);
// the picture key is the page key, the item number (条号) and the running number (序号) in 2
// digits each. Names written into the text keep "\" between folder and file, as another system
// expects them; on disk "\" is a folder separator.
//
// Pictures and page files already there are kept: they are written only when missing, or when the
// file there is empty or cut short. A text file is written afresh the first time a run comes to it;
// in the month and date splits a run that comes to a file again (articles out of date order)
// extends it, so that a run into the same folder again gives the same files. Every file is replaced
// whole (a temporary file renamed over it), so a stop leaves only whole files. A full disk stops the
// run with one message that names the disk and the folder.

#include "dataaccess/DataInfo.h"
#include "foundation/CountedLists.h"
#include "foundation/StructureRecords.h"
#include "foundation/StructureSettings.h"
#include "foundation/StructureTrees.h"
#include "foundation/ToolsDates.h"
#include "foundation/TorvaThread.h"
#include "render/ItemHtml.h"
#include "render/TemplateTags.h"

#include <QImage>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <set>
#include <unordered_map>

class TDataServer;
struct TFormatItem;
struct TFormatImageItem;

enum TFormatTextSplit : uint8_t {
  fsMonth = 0, fsDate = 1, fsPage = 2, fsArticle = 3, fsLines = 4, fsSize = 5
};

// A packed number value (期号, 版号, ...) as text: empty for 0, else "Z" when its Z flag is set,
// its prefix letter when it has one, then the number through format with blanks turned into "0".
std::string PackedNumberText(int32_t value, const std::string& format = "%2d");
// A packed date as year (4 digits), month and day (2 digits each, when the date has them) with the
// separator between; with groupFormats, month and day only when the current group's date formats
// show them.
std::string PackedDateText(TPackedDate date, const std::string& separator, bool groupFormats);
// The same with the month and the day shown only where months and days say so.
std::string PackedDateText(TPackedDate date, const std::string& separator, bool months, bool days);
// The class of an article's character count: "10016" up to 300 .. "10012" above 1000.
std::string WordCountClass(int32_t words);
// The article's place on its page: "10000" the lead article, "10001" a page with the Z flag, else
// "10002" .. "10005" by the quarter of the page that holds the top-left corner of its area; empty
// when none applies.
std::string PagePositionClass(const TArticleIndex& article, const TFormatIndex* page, int32_t articleNo);
// n div 2 full-width blanks and one blank when n is odd.
std::string IndentText(int n);
// A format with one real-number directive (%[-][0][width][.precision]f, width and precision of at
// most two digits) applied to value; text around it is kept, any other directive copied as it is.
std::string FormatReal(const std::string& format, double value);
// The lines of a section list as plain text: paragraphs, sub-titles and catalogue headings after
// the indent of their style (textSet 0 body, 1 captions), text tables row by row with each cell
// padded to its column, and the captions of pictures, line tables and page regions.
// The indents are those of settings (without it, of the program's settings).
void FormatSectionsToText(TTextStrList& lines, const TSectionList& list, int textSet, int section);
void FormatSectionsToText(TTextStrList& lines, const TSectionList& list, int textSet, int section,
                          const TSystemParam& settings);

// The settings and lists of the program that a run of the export reads, taken on the
// user-interface thread before the run starts, so that the worker reads none of them while it runs:
// it opens the groups from their entries here, and the HTML writers follow the settings here.
struct TFormatTextSnapshot {
  struct TGroup {
    std::string Name;
    TGroupSource Source;  // what the worker opens the group from
  };
  TSystemParam Settings;
  std::unordered_map<int32_t, TGroup> Groups;  // the installed groups, by id
};

// The snapshot from the program's state as it stands.
TFormatTextSnapshot TakeFormatTextSnapshot();

// One export run. The worker (TthdFormatText) connects the hooks to its dialog; tests run it on
// the calling thread, which reads through its own current reader.
class TFormatTextJob {
 public:
  // Takes the snapshot of the program's state (TakeSnapshot).
  TFormatTextJob();
  ~TFormatTextJob();

  uint8_t SplitMode = fsPage;
  TItemIndexList WorkList;  // the items to write, a copy of the dialog's
  bool Utf8Output = false;                   // the main template's first line names UTF-8
  bool IgnoreFilePath = false;               // File tags give bare file names
  int32_t MaxLines = 0;
  int32_t MaxBytes = 0;
  int32_t Max = 0;       // items of the current group
  int32_t Position = 0;  // items done in the current group
  std::string TemplateFolder, TextPath, PicturePath, LayoutPath, TemplateExt, TemplateName;

  std::function<void(int32_t max, int32_t position)> OnProgress;
  std::function<void()> OnFileCreated;
  std::function<void(const std::string& folder)> OnGroupStart;
  std::function<void(const std::string& message)> OnMessage;
  std::function<bool()> Stopped;

  void SetTextPath(const std::string& folder);
  void SetPicturePath(const std::string& folder);
  void SetLayoutPath(const std::string& folder);
  void SetTemplateFile(const std::string& fileName);

  // Takes the program's state anew; on the user-interface thread, before Execute.
  void TakeSnapshot() { snapshot_ = TakeFormatTextSnapshot(); }

  void Execute();
  // The run stopped because a disk was full; one message said so.
  bool Failed() const { return diskFull_; }

  // Template expansion for one item of the calling thread's current group (empty without one).
  std::string FillArticleTemplate(const std::string& text, int32_t n, TPackedDate* date);
  std::string FillPictureTemplate(const std::string& text, int32_t n);
  std::string FillPageTemplate(const std::string& text, int32_t n, std::string* fileName, int32_t article);
  // TemplateFolder + name + TemplateExt; empty and reported when missing. utf8, when given, tells
  // whether the first line names UTF-8.
  std::string LoadSubTemplate(const std::string& name, bool* utf8);
  void StepProgress();

 private:
  struct TArticleRun;
  bool IsStopped() const { return diskFull_ || (Stopped && Stopped()); }
  std::function<bool()> StopTest() const { return [this] { return IsStopped(); }; }
  void AddMessage(const std::string& text);
  // A file that could not be written: message, or, when its disk is full, the one message that
  // says so, and the run stops.
  void WriteFailed(const std::string& fileName, const std::string& message, int64_t size = 0);
  void FileCreated();
  void WritePageFiles();
  void WriteArticleFiles();
  void WriteGroupArticles(const std::vector<int32_t>& articles);
  bool StartGroup(int32_t groupId, bool hasItems);
  // Takes the calling thread's current group; false when there is none.
  bool BindCurrentGroup();
  void SaveDateFile(TArticleRun& run);
  void LoadDateFile(TArticleRun& run);
  void SaveNumberedFile(TArticleRun& run);
  std::string OutputBytes(const std::string& text) const;

  // The part of an item template's tag context that every item of the current group shares.
  void FillItem(TFormatItem& item);
  // The images of a picture or page image (kind), read on first use, and its image files named by
  // Style TMB and PIC: folder + group + \T or \P + stem + .JPG, written when missing.
  void FillImages(TFormatImageItem& item, TArticleState kind, int32_t n, const std::string& folder,
                  const std::string& stem, const std::string& thumbnailFailure, const std::string& pictureFailure);
  std::string ValueTemplateText(const std::vector<std::string>& values, const std::string& splitter);
  std::string AssociatedFiles(const TArticleIndex& article, const std::string& splitter);
  std::string SectionsText(const TSectionList& list, int textSet, int section, int leftSpace) const;
  std::string GroupHexName() const;
  std::string PageKey(const TFormatIndex& page) const;
  std::string PictureKey(const TPictureIndex& picture) const;
  std::string ShownName(const std::string& relative) const;
  // Writes a JPEG file through `save` when it is missing or cut short (so `save` need not look
  // at it again); whether the file exists afterwards.
  bool EnsureJpeg(const std::string& fileName, const std::function<TJpegSave(const std::string&)>& save,
                  const std::string& failure);

  TFormatTextSnapshot snapshot_;
  TDataServer* reader_ = nullptr;
  int32_t groupId_ = 0;
  std::string groupFolder_;
  std::string mainTemplate_;
  bool diskFull_ = false;
  std::set<std::string> textFiles_;  // the text files this run has written
};

// The export's worker under its dialog: runs a TFormatTextJob with the settings the dialog gives
// and reaches the dialog through synchronised calls. The job takes its snapshot of the program's
// state when the worker is made, on the user-interface thread.
class TthdFormatText : public TTORVAThread {
  Q_OBJECT

 public:
  using TProgressEvent = std::function<void(TthdFormatText* sender, int32_t max, int32_t position)>;
  using TSenderEvent = std::function<void(TthdFormatText* sender)>;
  using TGroupEvent = std::function<void(TthdFormatText* sender, const std::string& path)>;

  explicit TthdFormatText(QObject* parent = nullptr);

  TFormatTextJob Job;
  TProgressEvent OnProgress;
  TSenderEvent OnFileCreated;
  TGroupEvent OnGroupStart;

 protected:
  void Execute() override;
};
