// Build-time generator of the pinyin search-code table.
//
// For every GBK double-byte code (lead 0x81..0xFE, trail 0x40..0xFE) it
// decodes the code through ICU's GBK converter, looks the character up in the
// Unihan reading data (Unihan_Readings.txt, plain or bzip2-compressed) and
// stores the number of its toneless reading in the fixed syllable list.
// Compatibility ideographs are read through their canonical decomposition.
// A handful of characters whose everyday reading differs from the first
// dictionary reading are fixed below.
//
// Usage: corvane_pinyin_gen <Unihan_Readings.txt[.bz2]> <output.cpp>
#ifdef PINYIN_GEN_HAVE_BZIP2
#include <bzlib.h>
#endif
#include <unicode/normalizer2.h>
#include <unicode/ucnv.h>
#include <unicode/unistr.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The syllable list, numbered from 1 in this order (alphabetical): toneless
// Hanyu Pinyin (u-umlaut written v), unit characters read as several
// syllables, and romanised readings of characters without a Mandarin one.
const char* const kSyllableText =
    "a aes ai an ang ao ba bai baike baiwa ban bang bao be bei ben beng bi bia bian biao bie bin bing bo "
    "bu ca cai cal can cang cao ce cen ceng ceok ceom ceon ceor cha chai chan chang chao che chen cheng "
    "chi chong chou chu chua chuai chuan chuang chui chun chuo ci cis cong cou cu cuan cui cun cuo da "
    "dai dan dang dao de defa dei deli dem den deng deo di dia dian diao die dim ding diu dong dou du "
    "duan dug dui dul dun duo e ei en eng eo eol eom eos er fa fan fang fei fen feng fenwa fiao fo fou "
    "fu fui ga gad gai gan gang gao ge gei gen geng geo geu gib go gong gongli gou gu gua guai guan "
    "guang gui gun guo ha hai hal han hang hao haoke he hei hem hen heng heui ho hol hong hou hu hua "
    "huai huan huang hui hun huo hwa hweong i ji jia jialun jian jiang jiao jie jin jing jiong jiu jou "
    "ju juan jue jun ka kai kal kan kang kao ke keg kei kem ken keng keo keol keop keos keum ki kong kos "
    "kou ku kua kuai kuan kuang kui kun kuo kweok kwi la lai lan lang lao le lei lem len leng li lia "
    "lian liang liao lie lin ling liu liwa lo long lou lu luan lue lun luo lv m ma mai man mang mangmi "
    "mao mas me mei men meng meo mi mian miao mie min ming miu mo mol mou mu myeo myeon myeong n na nai "
    "nan nang nao ne nei nem nen neng neus ng ngag ngai ngam ni nian niang niao nie nin ning niu nong "
    "nou nu nuan nue nun nung nuo nv nve o oes ol on ou pa pai pak pan pang pao pei pen peng peol phas "
    "phdeng phoi phos pi pian piao pie pin ping po pou ppun pu q qi qia qian qiang qianke qianwa qiao "
    "qie qin qing qiong qiu qu quan que qun ra ram ran rang rao re ren reng ri rong rou ru rua ruan rui "
    "run ruo sa saeng sai sal san sang sao se sed sei sen seng seo seon sha shai shan shang shao she "
    "shei shen sheng shi shike shiwa shou shu shua shuai shuan shuang shui shun shuo shw si so sol song "
    "sou su suan sui sun suo ta tae tai tan tang tao tap te tei teng teo teul teun ti tian tiao tie ting "
    "tiu tol ton tong tou tu tuan tui tun tuo uu wa wai wan wang wei wen weng wie wo wu xi xia xian "
    "xiang xiao xie xin xing xiong xiu xu xuan xue xun ya yan yang yao ye yen yi yin ying yo yong you yu "
    "yuan yue yug yun za zad zai zan zang zao ze zei zen zeng zha zhai zhan zhang zhao zhe zhei zhen "
    "zheng zhi zhong zhou zhu zhua zhuai zhuan zhuang zhui zhun zhuo zi zo zong zou zu zuan zui zun zuo";

constexpr int kSyllableCount = 526;

// Readings fixed by the program: one reading per character, the one a shop
// name uses (长 of 长城, 行 of 银行).
struct FixedReading {
    unsigned code;
    const char* syllable;
};
const FixedReading kFixed[] = {
    {0xB3A4, "zhang"}, // 长
    {0xC0D6, "le"},    // 乐
    {0xD0D0, "hang"},  // 行
    {0xD6D8, "zhong"}, // 重
};

// Readings that must come out of the data as they are; the build fails otherwise.
const FixedReading kExpected[] = {
    {0xD6D0, "zhong"}, // 中
    {0xB9FA, "guo"},   // 国
    {0xBFC9, "ke"},    // 可
    {0xBFDA, "kou"},   // 口
};

// Unihan fields holding Mandarin readings, most preferred first.
const char* const kReadingFields[] = {"kMandarin", "kHanyuPinlu", "kXHC1983", "kTGHZ2013", "kHanyuPinyin"};

bool readFile(const std::string& path, std::string& out)
{
    bool bz = path.size() > 4 && path.compare(path.size() - 4, 4, ".bz2") == 0;
    if (!bz) {
        std::ifstream in(path, std::ios::binary);
        if (!in) return false;
        std::ostringstream ss;
        ss << in.rdbuf();
        out = ss.str();
        return true;
    }
#ifdef PINYIN_GEN_HAVE_BZIP2
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    int err = BZ_OK;
    BZFILE* b = BZ2_bzReadOpen(&err, f, 0, 0, nullptr, 0);
    if (err != BZ_OK) {
        std::fclose(f);
        return false;
    }
    char buf[65536];
    while (err == BZ_OK) {
        int n = BZ2_bzRead(&err, b, buf, sizeof buf);
        if (err == BZ_OK || err == BZ_STREAM_END) out.append(buf, static_cast<size_t>(n));
    }
    BZ2_bzReadClose(&err, b);
    std::fclose(f);
    return true;
#else
    // Without the library: the bzip2 program.
    if (path.find('\'') != std::string::npos) return false;
    FILE* p = popen(("bzip2 -dc '" + path + "'").c_str(), "r");
    if (!p) return false;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    return pclose(p) == 0 && !out.empty();
#endif
}

// "zhǎng" -> "zhang", "lüè" -> "lve"; empty when the text is not a reading.
std::string toneless(const std::string& utf8)
{
    UErrorCode err = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(err);
    icu::UnicodeString s = nfd->normalize(icu::UnicodeString::fromUTF8(utf8), err);
    if (U_FAILURE(err)) return {};
    std::string out;
    for (int32_t i = 0; i < s.length(); ++i) {
        UChar c = s.charAt(i);
        if (c == 0x0308) { // diaeresis: u-umlaut is written v
            if (!out.empty() && out.back() == 'u') out.back() = 'v';
            continue;
        }
        if (c >= 0x0300 && c <= 0x036F) continue; // tone marks
        if (c >= 'A' && c <= 'Z') c = UChar(c - 'A' + 'a');
        if (c < 'a' || c > 'z') return {};
        out.push_back(char(c));
    }
    return out;
}

// Candidate readings of one Unihan field value, in the field's order.
std::vector<std::string> candidates(const std::string& field, const std::string& value)
{
    std::vector<std::string> out;
    std::istringstream ws(value);
    std::string word;
    while (ws >> word) {
        if (field == "kHanyuPinlu") { // lè(283)
            auto p = word.find('(');
            if (p != std::string::npos) word.resize(p);
            out.push_back(word);
        } else if (field == "kMandarin") {
            out.push_back(word);
        } else { // 0683.040:lè or 10599.140:nòng,kā,kǎ
            auto p = word.find(':');
            std::string list = p == std::string::npos ? word : word.substr(p + 1);
            std::istringstream ls(list);
            std::string r;
            while (std::getline(ls, r, ',')) out.push_back(r);
        }
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: " << argv[0] << " <Unihan_Readings.txt[.bz2]> <output.cpp>\n";
        return 2;
    }
    std::vector<std::string> syllables;
    {
        std::istringstream ss(kSyllableText);
        std::string s;
        while (ss >> s) syllables.push_back(s);
    }
    if (int(syllables.size()) != kSyllableCount) {
        std::cerr << "syllable list has " << syllables.size() << " entries\n";
        return 1;
    }
    std::map<std::string, int> syllableNumber;
    for (size_t i = 0; i < syllables.size(); ++i) syllableNumber[syllables[i]] = int(i) + 1;

    std::string text;
    if (!readFile(argv[1], text)) {
        std::cerr << "cannot read " << argv[1] << "\n";
        return 1;
    }
    // code point -> field -> value
    std::map<UChar32, std::map<std::string, std::string>> readings;
    {
        std::istringstream ls(text);
        std::string line;
        while (std::getline(ls, line)) {
            if (line.empty() || line[0] == '#' || line.compare(0, 2, "U+") != 0) continue;
            auto t1 = line.find('\t');
            auto t2 = line.find('\t', t1 + 1);
            if (t1 == std::string::npos || t2 == std::string::npos) continue;
            UChar32 cp = UChar32(std::stoul(line.substr(2, t1 - 2), nullptr, 16));
            std::string field = line.substr(t1 + 1, t2 - t1 - 1);
            std::string value = line.substr(t2 + 1);
            if (!value.empty() && value.back() == '\r') value.pop_back();
            readings[cp][field] = value;
        }
    }
    if (readings.size() < 20000) {
        std::cerr << "too few characters in " << argv[1] << "\n";
        return 1;
    }

    auto syllableOf = [&](UChar32 cp) -> int {
        auto it = readings.find(cp);
        if (it == readings.end()) return 0;
        for (const char* f : kReadingFields) {
            auto v = it->second.find(f);
            if (v == it->second.end()) continue;
            for (const std::string& c : candidates(f, v->second)) {
                std::string r = toneless(c);
                if (r.empty()) continue;
                auto n = syllableNumber.find(r);
                if (n == syllableNumber.end() && r.find('v') != std::string::npos) {
                    std::string u = r;
                    for (char& ch : u)
                        if (ch == 'v') ch = 'u';
                    n = syllableNumber.find(u); // lve is written lue
                }
                if (n != syllableNumber.end()) return n->second;
            }
        }
        return 0;
    };

    UErrorCode err = U_ZERO_ERROR;
    UConverter* cnv = ucnv_open("GBK", &err);
    if (U_FAILURE(err)) {
        std::cerr << "no GBK converter: " << u_errorName(err) << "\n";
        return 1;
    }
    ucnv_setToUCallBack(cnv, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(err);

    constexpr int kLeads = 126, kTrails = 191;
    std::vector<uint16_t> table(size_t(kLeads) * kTrails, 0);
    int filled = 0;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            size_t index = size_t(lead - 0x81) * kTrails + size_t(trail - 0x40);
            char bytes[2] = {char(lead), char(trail)};
            UChar out[8];
            UErrorCode e = U_ZERO_ERROR;
            ucnv_reset(cnv);
            int32_t n = ucnv_toUChars(cnv, out, 8, bytes, 2, &e);
            if (U_FAILURE(e) || n < 1) continue;
            icu::UnicodeString us(out, n);
            if (us.countChar32() != 1) continue;
            UChar32 cp = us.char32At(0);
            int s = syllableOf(cp);
            if (s == 0) { // a compatibility ideograph reads as its unified one
                UErrorCode ne = U_ZERO_ERROR;
                icu::UnicodeString d = nfd->normalize(us, ne);
                if (U_SUCCESS(ne) && d != us && d.countChar32() == 1) s = syllableOf(d.char32At(0));
            }
            table[index] = uint16_t(s);
        }
    }
    ucnv_close(cnv);

    auto cell = [&](unsigned code) -> uint16_t& {
        return table[size_t((code >> 8) - 0x81) * kTrails + size_t((code & 0xFF) - 0x40)];
    };
    for (const FixedReading& f : kFixed) cell(f.code) = uint16_t(syllableNumber.at(f.syllable));
    for (const FixedReading& f : kExpected) {
        if (cell(f.code) != syllableNumber.at(f.syllable)) {
            std::cerr << "unexpected reading for GBK " << std::hex << f.code << "\n";
            return 1;
        }
    }
    for (uint16_t v : table)
        if (v) ++filled;
    if (filled < 20000) {
        std::cerr << "only " << filled << " readings found\n";
        return 1;
    }

    std::ostringstream o;
    o << "// Generated at build time by corvane_pinyin_gen from the Unihan readings\n"
         "// and ICU's GBK converter. Do not edit.\n"
         "#include \"core/pinyin_table.h\"\n\n"
         "namespace pinyin_data {\n\n"
         "const int Filled_Cells = "
      << filled
      << ";\n\n"
         "const char* const Syllables["
      << kSyllableCount + 1 << "] = {\n    \"\",";
    for (size_t i = 0; i < syllables.size(); ++i) {
        if (i % 12 == 0) o << "\n   ";
        o << " \"" << syllables[i] << "\",";
    }
    o << "\n};\n\nconst unsigned short Table[" << table.size() << "] = {";
    for (size_t i = 0; i < table.size(); ++i) {
        if (i % 16 == 0) o << "\n   ";
        o << ' ' << table[i] << ',';
    }
    o << "\n};\n\n} // namespace pinyin_data\n";

    std::string result = o.str();
    std::ofstream f(argv[2], std::ios::binary | std::ios::trunc);
    if (!f) {
        std::cerr << "cannot write " << argv[2] << "\n";
        return 1;
    }
    f << result;
    return f.good() ? 0 : 1;
}
