#pragma once
// A sample archive: one data group of a daily paper written through TDataMaker from real Chinese
// text. Issues follow day by day from 1 January; every issue has its pages, every page its
// articles (titles, authors, columns, keywords, categories, regions, a picture, now and then a
// text table, a ruled table, self-made characters, a note link or a button), a page image with
// its page PDF and article areas; some pages carry an advert.

#include "tools/SampleText.h"

#include <cstdint>
#include <string>
#include <vector>

namespace samples {

struct TArchivePlan {
  int Year = 2023;
  int Issues = 12;
  int IssueDays = 1;  // days from one issue to the next
  int PagesPerIssue = 4;
  int ArticlesPerPage = 5;
  size_t ArticleBytes = 1200;  // GBK bytes of body text per article, at least
  bool PageFiles = true;       // write a PDF per page
};

// For tests and the run command: 12 issues of 4 pages (240 articles).
TArchivePlan SmallArchive();
// For benchmarks: a year of 365 issues of 16 pages of 17 articles (99,280 articles of about 2,000
// characters each).
TArchivePlan LargeArchive();

struct TArchiveCounts {
  int32_t Articles = 0, Pictures = 0, Tables = 0, Adverts = 0, Pages = 0;
  uint64_t TextBytes = 0;  // GBK bytes of article text
};

// Writes the archive into folder (created when missing). progress, when given, is told each
// finished issue. False with a message in error when the group could not be written.
bool WriteSampleArchive(const std::string& folder, const TArchivePlan& plan,
                        std::vector<TPassage> passages, TArchiveCounts& counts, std::string& error,
                        void (*progress)(int issue, int issues) = nullptr);

// What the generator prints when an issue is finished (every tenth and the last), empty for the
// others. On a terminal one line is rewritten in place ("\r" first, the last ends the line); in a
// log each report is a whole line of its own.
std::string ProgressText(int issue, int issues, bool terminal);

}  // namespace samples
