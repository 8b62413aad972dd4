#pragma once
// SQLite's FTS5 over the texts of the large sample archive (bench/LargeSample.h) split into
// character bigrams, which the full-text benchmarks measure against. The database is built once
// into $TORVA_FTS5_BIGRAMS (default: torva-sample-large-bigrams.db in the temporary folder) and
// rebuilt when the archive's list file changes.
#include "bench/LargeSample.h"

#include "dataaccess/Data2005.h"
#include "dataaccess/MarkupText.h"
#include "platform/GbkText.h"
#include "render/TabHtml.h"

#include <sqlite3.h>

#include <QDir>
#include <QFileInfo>

#include <chrono>
#include <cstdio>
#include <string>

namespace fts5bigrams {

inline std::string DatabasePath() {
  const char* path = std::getenv("TORVA_FTS5_BIGRAMS");
  if (path && *path) return path;
  return QDir::tempPath().toStdString() + "/torva-sample-large-bigrams.db";
}

// The archive a database was built from (its list file's size and time), after the version of
// the token extraction.
inline std::string ArchiveStamp() {
  const QFileInfo list(QString::fromStdString(largesample::LargeArchive() + "LIST.CNT"));
  return "5:" + std::to_string(list.size()) + ":" + std::to_string(list.lastModified().toMSecsSinceEpoch());
}

// The text as FTS5 tokens: every run of Chinese characters as its overlapping pairs (a run of
// one as that character), in UTF-8, separated by blanks; a token that no query holds ends each
// run, so that a phrase cannot reach from one run into the next.
inline std::string Bigrams(const std::string& gbk) {
  std::string out;
  size_t i = 0;
  while (i < gbk.size()) {
    if (!largesample::IsHanzi(gbk, i)) {
      i += static_cast<uint8_t>(gbk[i]) >= 0x81 ? 2 : 1;
      continue;
    }
    size_t end = i;
    while (largesample::IsHanzi(gbk, end)) end += 2;
    if (end - i == 2) {
      out += *platform::GbkToUtf8(gbk.substr(i, 2)) + ' ';
    } else {
      for (size_t k = i; k + 2 < end; k += 2) out += *platform::GbkToUtf8(gbk.substr(k, 4)) + ' ';
    }
    out += "q\n";
    i = end;
  }
  return out;
}

// The MATCH phrase of a word: its bigrams in order.
inline std::string Phrase(const std::string& word) {
  std::string tokens = Bigrams(word);
  tokens.resize(tokens.size() > 3 ? tokens.size() - 3 : 0);  // without the run's end
  return "\"" + tokens + "\"";
}

inline void Exec(sqlite3* db, const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::fprintf(stderr, "sqlite: %s\n", error ? error : "?");
    sqlite3_free(error);
  }
}

inline bool DatabaseFits(sqlite3* db) {
  sqlite3_stmt* statement = nullptr;
  bool fits = false;
  if (sqlite3_prepare_v2(db, "SELECT stamp FROM archive", -1, &statement, nullptr) == SQLITE_OK &&
      sqlite3_step(statement) == SQLITE_ROW)
    fits = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)) == ArchiveStamp();
  sqlite3_finalize(statement);
  return fits;
}

// A paragraph's visible text, a self-made character breaking it as it breaks a phrase.
inline std::string PlainText(const std::string& marked) {
  std::string text = marked;
  for (size_t at = text.find('\x01'); at != std::string::npos; at = text.find('\x01', at)) {
    const size_t end = text.find('\x01', at + 1);
    text.replace(at, end == std::string::npos ? std::string::npos : end + 1 - at, " ");
  }
  return StripMarkup(text);
}

// The tokens of every text of a section list that the dictionaries index with the article:
// paragraphs, headings, the cells of text tables and the stored cell texts of ruled tables (a
// picture's or a table's caption belongs to that item).
inline void AddBigrams(TData2005& reader, const TSectionList& sections, std::string& tokens) {
  auto paragraphs = [&](const TParagraphSections& list) {
    for (const TParagraphSection& p : list) tokens += Bigrams(PlainText(p.Text));
  };
  for (const TSectionItem& item : sections) {
    if (const auto* paragraph = item.Record<TParagraphSection>()) tokens += Bigrams(PlainText(paragraph->Text));
    if (const auto* heading = item.Record<TCatalogSection>()) tokens += Bigrams(PlainText(heading->Paragraph.Text));
    if (const auto* table = item.Record<TTextTableSection>()) {
      paragraphs(table->Caption.Paragraphs);
      for (const TTableColumInfo& column : table->Columns)
        for (const TTableCellInfo& cell : column.Cells) paragraphs(cell.Paragraphs);
    }
    if (const auto* table = item.Record<TLineTableSection>()) {
      TByteList block;
      if (reader.GetTableData(table->TableNo, block)) {
        int32_t at = 0;
        for (std::string cell;;) {
          NextTableCellText(block, at, cell);
          if (cell.empty()) break;
          tokens += Bigrams(PlainText(cell));
        }
      }
    }
  }
}

// Every article's prologue, body and epilogue, in bigrams, with the article's number as row id.
inline void BuildDatabase(sqlite3* db) {
  std::fprintf(stderr, "building the FTS5 bigram index in %s\n", DatabasePath().c_str());
  const auto started = std::chrono::steady_clock::now();
  Exec(db, "DROP TABLE IF EXISTS texts; DROP TABLE IF EXISTS archive;"
           "CREATE VIRTUAL TABLE texts USING fts5(body);"
           "CREATE TABLE archive(stamp TEXT); BEGIN;");
  TData2005 reader;
  reader.Open(largesample::LargeArchive());
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO texts(rowid, body) VALUES(?1, ?2)", -1, &insert, nullptr);
  TContentSections content;
  const int32_t articles = reader.GetRecordCount(asArticle);
  for (int32_t n = 0; n < articles; ++n) {
    std::string tokens;
    if (reader.LoadArticleContent(n, content, nullptr)) {
      for (auto& list : content) {
        AddBigrams(reader, list, tokens);
        ClearSectionList(list);
      }
    }
    sqlite3_bind_int(insert, 1, n);
    sqlite3_bind_text(insert, 2, tokens.data(), int(tokens.size()), SQLITE_TRANSIENT);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  const std::string stamp = "INSERT INTO archive VALUES('" + ArchiveStamp() + "'); COMMIT;";
  Exec(db, stamp.c_str());
  Exec(db, "INSERT INTO texts(texts) VALUES('optimize');");
  std::fprintf(stderr, "built in %.0f s\n",
               std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
}

inline sqlite3* OpenDatabase() {
  sqlite3* db = nullptr;
  if (sqlite3_open(DatabasePath().c_str(), &db) != SQLITE_OK) return nullptr;
  if (!DatabaseFits(db)) BuildDatabase(db);
  return db;
}

}  // namespace fts5bigrams
