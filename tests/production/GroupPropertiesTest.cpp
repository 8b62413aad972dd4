/*
 * Applies two sets of group properties to one writer in turn. The first takes effect; in the
 * second, minor version 14 and a file size of 0 leave the earlier 7 and 5 MiB standing.
 */
#include "production/GroupProperties.h"

#include "production/DataMaker.h"

#include <gtest/gtest.h>

TEST(GroupProperties, AppliedToTheWriter) {
  TDataMaker maker(KindBit(asArticle));
  ApplyGroupProperties(TGroupProperties{7, 5u << 20, 0, 0}, maker);
  EXPECT_EQ(maker.GetDataMinor(), 7);
  EXPECT_EQ(maker.GetMaxFileSize(), 5 << 20);
  EXPECT_EQ(maker.Compress, 0);
  EXPECT_FALSE(maker.GetMakeDictionary());
  ApplyGroupProperties(TGroupProperties{14, 0, 1, 1}, maker);
  EXPECT_EQ(maker.GetDataMinor(), 7) << "out of range: the writer keeps its own";
  EXPECT_EQ(maker.GetMaxFileSize(), 5 << 20);
}
