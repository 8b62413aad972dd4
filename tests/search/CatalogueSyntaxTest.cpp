// The query syntax in effect reads the catalogue: its prefix marks and its page-number keys.
#include "dataaccess/Catalogue.h"
#include "dataaccess/IndexFields.h"
#include "platform/GbkText.h"
#include "search/QueryParser.h"

#include <gtest/gtest.h>

using platform::Gbk;

TEST(CatalogueSyntax, PrefixMarksAndPageKeysComeFromTheCatalogue) {
  CataloguePrefixMarks[1] = Gbk("特刊");
  const TQuerySyntax syntax = QuerySyntax();
  CataloguePrefixMarks[1].clear();
  EXPECT_EQ(syntax.PrefixMarks[1], Gbk("特刊"));
  EXPECT_EQ(syntax.PageKeyParser, &ParsePageKey);

  // A page number with its centre-fold Z and its letter, and an issue named by its prefix mark.
  const auto pages = ParseNumberTerms(ParseQueryText("ZB3", syntax).get(), GetKeyParser(4), syntax);
  ASSERT_TRUE(pages);
  ASSERT_EQ(pages->size(), 1u);
  EXPECT_EQ((*pages)[0].Low, MakeNumberKey(3, 2, true));
  const auto issues =
      ParseNumberTerms(ParseQueryText(Gbk("特刊 12"), syntax).get(), GetKeyParser(1), syntax);
  ASSERT_TRUE(issues);
  EXPECT_EQ((*issues)[0].Low, MakeNumberKey(12, 2));
}
