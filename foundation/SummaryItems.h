#pragma once
// The summary-item numbers: the rows of SummaryItemTable, each named after the row's pinyin key
// (the key that also names the item's check boxes, "ckGY" + key, and its style class). Row 0 is
// the full text, rows 1 to 37 the indexed items, row 38 the running number. Code that means one
// particular item names it here rather than by its number.

enum TGaiYaoItem : int {
  gyZhengWen = 0,  // 正文, the full text
  gyQiHao,         // 期号
  gyZQiHao,        // 总期号
  gyRiQi,          // 日期
  gyBanHao,        // 版号
  gyBanMing,       // 版名
  gyZhuanKan,      // 专刊
  gyBianJi,        // 编辑
  gyZhuanTi,       // 专题
  gyLanMu,         // 栏目
  gyFenLei,        // 分类
  gyTiaoHao,       // 条号
  gyYinTi,         // 引题
  gyBiaoTi,        // 标题
  gyFuTi,          // 副题
  gyGuanJC,        // 关键词
  gyZuoZhe,        // 作者
  gyLaiYuan,       // 来源
  gyTiCai,         // 体裁
  gyRenWu,         // 人物
  gyJiGou,         // 机构
  gyDiQu,          // 地区
  gyFaBu,          // 发布
  gyShiShi,        // 实施
  gyDaXiao,        // 大小
  gySeCai,         // 色彩
  gyDanWei,        // 单位
  gyChanPin,       // 产品
  gyGGFenLei,      // 广告分类
  gyPinPai,        // 品牌
  gyLeiXing,       // 类型
  gyMianJi,        // 面积
  gyZiShu,         // 字数
  gyPiPei,         // 匹配, the hit count
  gyGuanLian,      // 关联
  gyOrder,         // 序号 of pictures and tables
  gyCustom,        // 自定义, the user's own topics
  gyNotes,         // 批注
  gyOther,         // 序号, the running number of every kind
};

inline constexpr int SummaryItemCount = 39;
inline constexpr int IndexedItemCount = 37;  // rows 1 to 37; per-item arrays are indexed by row - 1
inline constexpr int FullTextItem = gyZhengWen;
inline constexpr int RunningNumberItem = gyOther;
