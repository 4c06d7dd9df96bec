// Pinyin search codes for 100,000 item names: prints the rate.
// Not a test; run by hand: bench_pinyin [count]
#include "core/pinyin.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QTextStream>

// Builds the whole list of names first and times only the coding loop, so string building stays
// out of the rate.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;

    // Names in the shape of a shop's catalogue: brand, product, size.
    const QStringList brands = {"康师傅", "统一", "可口可乐", "农夫山泉", "伊利", "蒙牛", "旺旺", "达利园",
                                "Coca Cola", "iPhone", "海天", "李锦记"};
    const QStringList products = {"红烧牛肉面", "冰红茶", "矿泉水", "纯牛奶", "酸奶", "雪饼", "蛋黄派",
                                  "酱油", "蚝油", "薯片", "（大）", "α-乳"};
    const QStringList sizes = {"500ml", "1.5L", "250g", "Ⅻ号", "", "12瓶装", "x24", "家庭装"};
    QStringList names;
    names.reserve(count);
    // Each part steps at its own pace, so neighbouring names differ. For i = 25 the brand is 25 %
    // 12 = 1, a space follows since 25 % 3 is not 0, the product is 25 / 7 = 3, the size is 8 % 8
    // = 0 and the tail is 25: "统一 纯牛奶500ml25".
    for (int i = 0; i < count; ++i)
        names << brands.at(i % brands.size()) + (i % 3 ? QStringLiteral(" ") : QString()) +
                     products.at((i / 7) % products.size()) + sizes.at((i / 3) % sizes.size()) +
                     QString::number(i % 97);

    QElapsedTimer timer;
    timer.start();
    // Summed and printed so that every result is really used.
    qsizetype total = 0;
    for (const QString& n : names) total += Pinyin_Search_Code(n).size();
    const qint64 ns = timer.nsecsElapsed();

    QTextStream out(stdout);
    out << "names: " << count << "\n"
        << "time: " << QString::number(double(ns) / 1e6, 'f', 1) << " ms\n"
        << "rate: " << QString::number(count / (double(ns) / 1e9), 'f', 0) << " names/s\n"
        << "code characters: " << total << "\n";
    return 0;
}
