// The bytes of a written group stay what they were: the readers of every edition read them, so a
// change in how the writer works (threads, buffers, the order of its steps) must not change a
// single byte. The digests were taken from the writer as it stood before such changes, with the
// zlib of the build (another zlib may compress differently); a change of the format itself
// updates them knowingly.
#include "MakerSample.h"

#include "support/GlobalsGuard.h"
#include "support/GroupFixtures.h"
#include "foundation/StructureSettings.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <map>
#include <random>

using namespace makertest;

namespace {

// Both tests hand this id to the writer; it has to stay constant for the digests to be repeatable.
constexpr int32_t kGroupId = 0x0B2C4561;

// Every file of the folder with the SHA-1 of its bytes.
std::map<std::string, std::string> Digests(const std::string& folder) {
  // Keyed by file name, so one comparison of two maps catches a missing file, an extra file and a
  // changed byte alike.
  std::map<std::string, std::string> digests;
  const QDir dir(QString::fromStdString(folder));
  for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
    QFile file(dir.filePath(name));
    // A file that cannot be opened is left out and then shows up as a missing name in the
    // comparison.
    if (!file.open(QIODevice::ReadOnly)) continue;
    digests[name.toStdString()] =
        QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex().toStdString();
  }
  return digests;
}

// Articles of GBK text from a fixed generator, many and long enough that the writer's pipeline
// runs full (items waiting for their blocks, several encoders, the dictionary's own thread) and
// that the dictionary's segments and the compressed blocks are of every size.
void WriteManyArticles(const std::string& folder, bool dictionary) {
  // The maker is set up for articles alone, which is why the expected maps of this test hold just
  // the ARTI000 files, ARTICLE.IDX and LIST.CNT.
  TDataMaker maker(KindBit(asArticle), TMakerSettings{kGroupId, SystemParam.WorkDir});
  // A failed ASSERT leaves this function but not the calling test, which still goes on to compare
  // the digests.
  ASSERT_TRUE(maker.OpenOutput(folder));
  maker.SetMakeDictionary(dictionary);
  // The standard fixes the numbers mt19937 yields for a seed, but not those of its distributions,
  // so the plain remainders below give the same text with another library. The one generator feeds
  // titles, paragraph counts and lengths: a draw added or moved shifts all later text and changes
  // the digests.
  std::mt19937 random(7);
  const auto text = [&random](size_t characters) {
    std::string out;
    for (size_t i = 0; i < characters; ++i) {
      // Out of 100 values, 0 to 5 give a comma, 6 to 8 a capital letter, 9 a space and the other
      // 90 a two-byte character. A pick of 7 fails the first test and passes the second, so it
      // adds a letter.
      const uint32_t pick = random() % 100;
      if (pick < 6) {
        out += "\xA3\xAC";  // full-width comma
      } else if (pick < 9) {
        out += char('A' + random() % 26);
      } else if (pick < 10) {
        out += ' ';
      } else {
        // The lead byte runs from 0xB0 to 0xB7 and the trail byte from 0xA1 to 0xFE, since 0xA1 +
        // 93 is 0xFE. Two statements also fix which draw makes which byte.
        out += char(0xB0 + random() % 8);
        out += char(0xA1 + random() % 94);
      }
    }
    return out;
  };
  for (int n = 0; n < 300; ++n) {
    TArticleIndex index;
    index.QiHao = 1 + n / 50;
    // The day stays within 1 to 28, so it exists in every month. Article 59 gets month 1 + 59 / 30
    // = 2 and day 1 + 59 % 28 = 4; article 299 reaches month 10.
    index.RiQi = PackDate(2005, 1 + n / 30 % 12, 1 + n % 28);
    TTitleSections titles;
    titles[1].push_back(Paragraph(text(8 + random() % 12)));
    TContentSections content;
    const int paragraphs = 1 + int(random() % 30);
    for (int p = 0; p < paragraphs; ++p) content[1].push_back(ParagraphItem(text(5 + random() % 200)));
    // True for 43 of the 300 articles, from 0 to 294. The extra text draws from the same
    // generator, so this condition also decides the text of the articles after it.
    if (n % 7 == 0) content[2].push_back(ParagraphItem(text(20)));
    TTableImageList tables;
    ASSERT_TRUE(maker.AddArticle(index, titles, content[0], content[1], content[2], tables));
  }
  ASSERT_TRUE(maker.WriteListFile());
  ASSERT_TRUE(maker.FinishKind(asArticle));
  ASSERT_TRUE(maker.Completed());
}

}  // namespace

TEST(WriterBytes, ManyArticlesWithAndWithoutDictionaries) {
  TGlobalsGuard globals;
  const std::map<std::string, std::string> withDictionary = {
      {"ARTI000.CNT", "ffd7313a5aeda8257950b571c0dfa74548ba28d6"},
      {"ARTI000.DIC", "2b5be39afd8aa69a0c078e4cba0e7d1320d08bab"},
      {"ARTICLE.IDX", "e76179ed59d715ccb2e1ecab4b746a1e7979d787"},
      {"LIST.CNT", "32788c24ca025ef7fb5e47f0fc1815f8c87c3f83"},
  };
  // The three digests here equal those of the map above: the dictionary adds a file and must leave
  // the bytes of the others alone.
  const std::map<std::string, std::string> withoutDictionary = {
      {"ARTI000.CNT", "ffd7313a5aeda8257950b571c0dfa74548ba28d6"},
      {"ARTICLE.IDX", "e76179ed59d715ccb2e1ecab4b746a1e7979d787"},
      {"LIST.CNT", "32788c24ca025ef7fb5e47f0fc1815f8c87c3f83"},
  };
  for (const bool dictionary : {true, false}) {
    // A new folder per round, as Digests lists whatever lies there and the ARTI000.DIC of the
    // first round would spoil the second.
    fixtures::TScratchFolder output;
    WriteManyArticles(output.Path(), dictionary);
    EXPECT_EQ(Digests(output.Path()), dictionary ? withDictionary : withoutDictionary) << dictionary;
  }
}

TEST(WriterBytes, EveryKindAtSeveralMinorVersions) {
  TGlobalsGuard globals;
  // Keyed by minor version. The sixteen file names are the same under each version, but no file
  // has the same digest in two of them, so a change for one version has to be judged apart from
  // the others.
  const std::map<int, std::map<std::string, std::string>> expected = {
      {13,
       {
         {"ADV000.CNT", "c35b0bbb5a4f07757a7ee17602855e10033af0b4"},
         {"ADV000.DIC", "af2b9302f532bcb9fe1330bb03dfe3797cb6038f"},
         {"ADVERT.IDX", "3365408008ffd0da603ba3ed7e19705e964a2719"},
         {"ARTI000.CNT", "a83d2f31c4e35645dec9328d6ccbec095b113dba"},
         {"ARTI000.DIC", "1ae5fcfdde17ea251cd8c71d8d51e14351924db8"},
         {"ARTICLE.IDX", "c413a4684fd0b72a3267e010648e0bd11899e53e"},
         {"FMT000.CNT", "419e95be3b6df265073b0dc10eb900476eeee2fa"},
         {"FMT000.DIC", "74a8a476876734e3a9f0fb634f78ddfd2f9718b4"},
         {"FORMAT.IDX", "b649c823c8ab6479e3783c26c2c91f3630622529"},
         {"LIST.CNT", "2dedab3ff37d328d1d98676dbee56647e6d607fe"},
         {"PICT000.CNT", "e1e68e01967c261de92433f7bae5e8bea105fead"},
         {"PICT000.DIC", "3b5cd64bd047375fc3633a54564ea5220f8cdc9a"},
         {"PICTURE.IDX", "87d92a867747f22c99c0e38ef9952d68ddfdd64f"},
         {"TAB000.CNT", "4ccbf2be17821a656f228a95c2df21dd2f889773"},
         {"TAB000.DIC", "a2da0032f550130a871d1e8e8908d26afaaf863e"},
         {"TABLES.IDX", "79753fe418af4c014ca756cb613891b753d4a2de"},
       }},
      {8,
       {
         {"ADV000.CNT", "d72f933b934a7b55cb7a36da90149f1e2d18381a"},
         {"ADV000.DIC", "4dbc8a3b129e81bebcbda45c6ec88193c235b934"},
         {"ADVERT.IDX", "29f7c7941201d6602447ed1403b0a2c46ee5f4e8"},
         {"ARTI000.CNT", "4dcd582856d6d96c3a788bd51622e502aebbef44"},
         {"ARTI000.DIC", "e72e9a8d132832b614363977339390f768d28eb8"},
         {"ARTICLE.IDX", "bb760d439fac2bbf361b07bedab34808b14b1f74"},
         {"FMT000.CNT", "b55830dae50a215b50dcfedbd64bf6a4237b91b7"},
         {"FMT000.DIC", "73e7fdcb42f6e0ad01589a9b0f867286bafe716e"},
         {"FORMAT.IDX", "b6c22c6ff7556300e2610c496a67af1df91ccd24"},
         {"LIST.CNT", "4852d435788e6abb48ce9856759787cb8e39198a"},
         {"PICT000.CNT", "1b2202281a6f2229becfdfe2bc948bfa108ebf6f"},
         {"PICT000.DIC", "a67f0a5a80bb2364eabc7cdbcceb7557b487fbea"},
         {"PICTURE.IDX", "631f8bd14587325a047728f00eb769398fde360f"},
         {"TAB000.CNT", "d58850c339ccd161b7ee2d7307793efb22229bd4"},
         {"TAB000.DIC", "21c5304f4632f105b499c3fb1465719847c4be9c"},
         {"TABLES.IDX", "f532b80374389974e7c116ce27ac861d179a3101"},
       }},
      {0,
       {
         {"ADV000.CNT", "4652e40452d8ba18179881703e8557f93c184f3b"},
         {"ADV000.DIC", "70c023c8c5584a53dcf06b448482a117ff029cad"},
         {"ADVERT.IDX", "bf4c4f7a7feae974f56fa206fcc1cf167b7d842e"},
         {"ARTI000.CNT", "2548361226253ce4775779c468b476fe54910d33"},
         {"ARTI000.DIC", "4ce38fce0f412449983412d446706e4b16b2477c"},
         {"ARTICLE.IDX", "eaec323f8f4314a5b2056cb98eb6473d174edb0b"},
         {"FMT000.CNT", "6bc10cac2cec4852fe2710abaaf787381822176c"},
         {"FMT000.DIC", "11d130301bb01c89ac10688129ca74133d194ccd"},
         {"FORMAT.IDX", "8f475814517f888d5ac77d989ee4d0d58b907657"},
         {"LIST.CNT", "48e50ce8d1803e2b4306ce0b1870fc888ffe1365"},
         {"PICT000.CNT", "3371bf09a4948cc1deb46522d8b9bf61a0d775c7"},
         {"PICT000.DIC", "7be2bcdd9bbb84ac4be7d439454e22543083bbde"},
         {"PICTURE.IDX", "d779ce5dabaa17070de41704759b9e25d754b528"},
         {"TAB000.CNT", "39fa8bdc30e8d0f216bf1c3fe45d62c5fc37f8c1"},
         {"TAB000.DIC", "bb4b737d8142aa05f08653d51ed01f4ff1576b05"},
         {"TABLES.IDX", "fb6e1c83e10b127e8806622e840ab05c6ba02fd8"},
       }},
  };
  for (const int minor : {13, 8, 0}) {
    // The input files go to work and the group to output; in one folder the inputs would be
    // counted among the digests.
    fixtures::TScratchFolder work, output;
    SystemParam.WorkDir = work.Path();
    work.Write(kPageFileName + std::string(".PDF"), PageFileBytes());
    work.Write(kRegionFileName, RegionFileBytes());
    WriteSample(output.Path(), uint16_t(minor), true, kGroupId);
    // at() throws for a version without a map, so a number added to the loop alone fails the test.
    EXPECT_EQ(Digests(output.Path()), expected.at(minor)) << minor;
  }
}
