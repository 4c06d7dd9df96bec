/*
 * Turns a filter text into a read-only tree of FilterNode and tells whether the current row of a
 * dataset passes it. Parse_Filter() hands the text to Parser, whose constructor cuts it into
 * tokens and whose methods call each other from the weakest binding (or) down to a single
 * comparison; when that fails, parseLenient() tries the text as one comparison with stray quotes.
 * Eval_Filter() walks the tree and leaves single comparisons to evalCompare(). Literals stay text
 * in the tree because the field's type, which decides how they are read, is known only at
 * evaluation.
 */
#include "core/dataset_filter.h"
#include "core/dataset.h"

#include <QRegularExpression>
#include <vector>

enum class FilterOp { Eq, Ne, Lt, Le, Gt, Ge, Containing, Like };

// And and Or use both children, Not uses left alone, and the other kinds are leaves that use
// field. op and literal count only for Compare.
struct FilterNode {
    enum Kind { And, Or, Not, Compare, IsNull, IsNotNull } kind = Compare;
    std::shared_ptr<const FilterNode> left, right;
    QString field;
    FilterOp op = FilterOp::Eq;
    QString literal;       // the literal's text
    bool quoted = false;   // written between quotes
};

namespace {

using NodePtr = std::shared_ptr<const FilterNode>;

struct Token {
    enum Type { End, Ident, String, Number, Op, LParen, RParen } type = End;
    QString text;
};

// Shows the whole filter text, not the place of the error. It never returns, so callers may use it
// as a last branch without giving a value.
[[noreturn]] void syntaxError(const QString& text)
{
    throw DataSetError(QStringLiteral("无法识别的过滤条件：%1").arg(text));
}

// Keywords are not told apart here: and, or, not, is, like and the others come out as Ident, and
// the parser compares them where it expects them.
std::vector<Token> tokenize(const QString& s)
{
    std::vector<Token> out;
    int i = 0;
    const int n = int(s.size());
    while (i < n) {
        QChar c = s[i];
        if (c.isSpace()) { ++i; continue; }
        if (c == QLatin1Char('\'')) {
            QString v;
            ++i;
            bool closed = false;
            while (i < n) {
                if (s[i] == QLatin1Char('\'')) {
                    // A doubled quote stands for one quote inside the text: 'it''s' becomes it's.
                    if (i + 1 < n && s[i + 1] == QLatin1Char('\'')) { v += QLatin1Char('\''); i += 2; continue; }
                    ++i;
                    closed = true;
                    break;
                }
                v += s[i++];
            }
            if (!closed) syntaxError(s);
            out.push_back({Token::String, v});
            continue;
        }
        // A name in double quotes or square brackets may hold spaces and signs: [Unit Price]
        // becomes the name Unit Price. It ends at the first closing mark; there is no way to
        // escape one.
        if (c == QLatin1Char('"') || c == QLatin1Char('[')) {
            QChar close = c == QLatin1Char('"') ? QLatin1Char('"') : QLatin1Char(']');
            int j = int(s.indexOf(close, i + 1));
            if (j < 0) syntaxError(s);
            out.push_back({Token::Ident, s.mid(i + 1, j - i - 1)});
            i = j + 1;
            continue;
        }
        if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && s[i + 1].isDigit())) {
            int j = i;
            while (j < n && (s[j].isDigit() || s[j] == QLatin1Char('.'))) ++j;
            // The exponent belongs to the number only when a digit follows it: 1e-5 is one token,
            // while 12e gives the number 12 and then the name e.
            if (j < n && (s[j] == QLatin1Char('e') || s[j] == QLatin1Char('E'))) {
                int k = j + 1;
                if (k < n && (s[k] == QLatin1Char('+') || s[k] == QLatin1Char('-'))) ++k;
                if (k < n && s[k].isDigit()) {
                    j = k;
                    while (j < n && s[j].isDigit()) ++j;
                }
            }
            out.push_back({Token::Number, s.mid(i, j - i)});
            i = j;
            continue;
        }
        // isLetter() accepts letters of any script, so a field with a Chinese name needs no
        // brackets.
        if (c.isLetter() || c == QLatin1Char('_')) {
            int j = i + 1;
            while (j < n && (s[j].isLetterOrNumber() || s[j] == QLatin1Char('_') || s[j] == QLatin1Char('$'))) ++j;
            out.push_back({Token::Ident, s.mid(i, j - i)});
            i = j;
            continue;
        }
        if (c == QLatin1Char('(')) { out.push_back({Token::LParen, QStringLiteral("(")}); ++i; continue; }
        if (c == QLatin1Char(')')) { out.push_back({Token::RParen, QStringLiteral(")")}); ++i; continue; }
        // Two-character operators stand first because the first match wins: with "<" ahead of
        // "<=", the text "<=" would be read as two tokens.
        static const char* ops[] = {"<>", "!=", "<=", ">=", "=", "<", ">", "-", "+"};
        bool found = false;
        for (const char* op : ops) {
            QLatin1String l(op);
            if (s.mid(i, l.size()) == l) {
                out.push_back({Token::Op, QString(l)});
                i += int(l.size());
                found = true;
                break;
            }
        }
        if (!found) syntaxError(s);
    }
    // The closing End token lets the parser look at the next token without testing for the end of
    // the list.
    out.push_back({Token::End, QString()});
    return out;
}

// The deepest nesting of brackets and "not" a filter may have, and the most
// comparisons it may join: the tree is read and evaluated recursively, and a
// text past these limits is refused before it can exhaust the stack.
constexpr int kMaxFilterDepth = 100;
constexpr int kMaxFilterTerms = 1000;

// Recursive descent with one token of look-ahead. An object reads one text once: the position and
// the term count only move forward.
class Parser {
public:
    Parser(const QString& text) : m_text(text), m_tokens(tokenize(text)) {}

    NodePtr parse()
    {
        NodePtr n = parseOr();
        if (peek().type != Token::End) syntaxError(m_text);
        return n;
    }

private:
    const Token& peek() const { return m_tokens[m_pos]; }
    // Past the End token there is nothing to read. The callers keep to this by raising as soon as
    // a token they took is not the one they need, which End never is.
    Token take() { return m_tokens[m_pos++]; }
    bool isWord(const Token& t, const char* w) const
    {
        return t.type == Token::Ident && t.text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    }

    // or binds weaker than and, so its operands are whole and-chains: A = 1 or B = 2 and C = 3
    // becomes Or(A, And(B, C)). Equal operators group to the left, so a long chain deepens the
    // tree by one level for each term; kMaxFilterTerms bounds that.
    NodePtr parseOr()
    {
        NodePtr left = parseAnd();
        while (isWord(peek(), "or")) {
            take();
            auto n = std::make_shared<FilterNode>();
            n->kind = FilterNode::Or;
            n->left = left;
            n->right = parseAnd();
            left = n;
        }
        return left;
    }

    NodePtr parseAnd()
    {
        NodePtr left = parseNot();
        while (isWord(peek(), "and")) {
            take();
            auto n = std::make_shared<FilterNode>();
            n->kind = FilterNode::And;
            n->left = left;
            n->right = parseNot();
            left = n;
        }
        return left;
    }

    // Counts one level of nesting for as long as it lives, so the level is given back on a normal
    // return and on an exception alike.
    struct Nest {
        int& depth;
        explicit Nest(int& d) : depth(d)
        {
            if (++depth > kMaxFilterDepth) {
                // A constructor that throws gets no destructor call, so the count is put back
                // here.
                --depth;
                throw DataSetError(
                    QStringLiteral("过滤条件嵌套太深：括号和 not 最多嵌套%1层。").arg(kMaxFilterDepth));
            }
        }
        ~Nest() { --depth; }
    };

    // A level is counted only when a not or a bracket follows; plain comparisons cost none.
    NodePtr parseNot()
    {
        if (isWord(peek(), "not") || peek().type == Token::LParen) {
            Nest nest(m_depth);
            return parseNested();
        }
        return parseComparison();
    }

    NodePtr parseNested()
    {
        if (isWord(peek(), "not")) {
            take();
            auto n = std::make_shared<FilterNode>();
            n->kind = FilterNode::Not;
            // The operand is read by parseNot() so that each further not or bracket counts its own
            // level: not (A = 1) uses two. It stops before an and, so not A = 1 and B = 2 means
            // (not A = 1) and B = 2.
            n->left = parseNot();
            return n;
        }
        if (peek().type == Token::LParen) {
            take();
            NodePtr inner = parseOr();
            if (take().type != Token::RParen) syntaxError(m_text);
            return inner;
        }
        return parseComparison();
    }

    NodePtr parseComparison()
    {
        // Unlike the depth, this count is never taken back: it covers the comparisons of the whole
        // text.
        if (++m_terms > kMaxFilterTerms)
            throw DataSetError(QStringLiteral("过滤条件太长：最多%1个条件。").arg(kMaxFilterTerms));
        Token f = take();
        if (f.type != Token::Ident) syntaxError(m_text);
        auto n = std::make_shared<FilterNode>();
        n->field = f.text;
        Token op = take();
        if (isWord(op, "is")) {
            bool negated = false;
            if (isWord(peek(), "not")) { take(); negated = true; }
            if (!isWord(take(), "null")) syntaxError(m_text);
            n->kind = negated ? FilterNode::IsNotNull : FilterNode::IsNull;
            return n;
        }
        // not in this place is accepted only before containing and like; NAME not = 'x' is refused
        // because the operator branch requires that negated is false.
        bool negated = false;
        if (isWord(op, "not")) { negated = true; op = take(); }
        if (isWord(op, "containing")) n->op = FilterOp::Containing;
        else if (isWord(op, "like")) n->op = FilterOp::Like;
        else if (!negated && op.type == Token::Op) {
            if (op.text == QLatin1String("=")) n->op = FilterOp::Eq;
            else if (op.text == QLatin1String("<>") || op.text == QLatin1String("!=")) n->op = FilterOp::Ne;
            else if (op.text == QLatin1String("<")) n->op = FilterOp::Lt;
            else if (op.text == QLatin1String("<=")) n->op = FilterOp::Le;
            else if (op.text == QLatin1String(">")) n->op = FilterOp::Gt;
            else if (op.text == QLatin1String(">=")) n->op = FilterOp::Ge;
            else syntaxError(m_text);
        } else syntaxError(m_text);
        // literal
        Token lit = take();
        // The tokenizer gives a sign as an operator of its own, so it is joined to the number
        // here: - and 5 become -5, + and 5 become 5. A sign before anything but a number is
        // refused.
        QString sign;
        if (lit.type == Token::Op && (lit.text == QLatin1String("-") || lit.text == QLatin1String("+"))) {
            sign = lit.text == QLatin1String("-") ? QStringLiteral("-") : QString();
            lit = take();
            if (lit.type != Token::Number) syntaxError(m_text);
        }
        if (lit.type == Token::String) {
            n->literal = lit.text;
            n->quoted = true;
        } else if (lit.type == Token::Number) {
            n->literal = sign + lit.text;
        } else if (isWord(lit, "true") || isWord(lit, "false")) {
            n->literal = lit.text.toLower();
        } else if (isWord(lit, "null") && (n->op == FilterOp::Eq || n->op == FilterOp::Ne)) {
            // = null and <> null become the null tests, since a comparison with a null value would
            // have no literal to read. No negation is lost by returning here, as negated goes only
            // with containing and like.
            n->kind = n->op == FilterOp::Eq ? FilterNode::IsNull : FilterNode::IsNotNull;
            return n;
        } else {
            syntaxError(m_text);
        }
        if (negated) {
            auto nn = std::make_shared<FilterNode>();
            nn->kind = FilterNode::Not;
            nn->left = n;
            return nn;
        }
        return n;
    }

    QString m_text;
    std::vector<Token> m_tokens;
    size_t m_pos = 0;
    int m_depth = 0;
    int m_terms = 0;
};

// A comparison whose quoted value holds unbalanced quotes, such as a value
// typed by a user between two quotes: FIELD op '<anything>'. The value is
// taken as it stands.
NodePtr parseLenient(const QString& text)
{
    // The greedy (.*) runs to the last quote of the text: NAME = 'O'Brien' gives the value
    // O'Brien. Names are limited to plain Latin letters, digits, _ and $, and the value may span
    // lines.
    static const QRegularExpression re(
        QStringLiteral("^\\s*([A-Za-z_][A-Za-z0-9_$]*)\\s*(<>|!=|<=|>=|=|<|>)\\s*'(.*)'\\s*$"),
        QRegularExpression::DotMatchesEverythingOption);
    auto m = re.match(text);
    if (!m.hasMatch()) return nullptr;
    auto n = std::make_shared<FilterNode>();
    n->field = m.captured(1);
    QString op = m.captured(2);
    if (op == QLatin1String("=")) n->op = FilterOp::Eq;
    else if (op == QLatin1String("<>") || op == QLatin1String("!=")) n->op = FilterOp::Ne;
    else if (op == QLatin1String("<")) n->op = FilterOp::Lt;
    else if (op == QLatin1String("<=")) n->op = FilterOp::Le;
    else if (op == QLatin1String(">")) n->op = FilterOp::Gt;
    else n->op = FilterOp::Ge;
    n->literal = m.captured(3);
    n->quoted = true;
    return n;
}

// c is the sign of field compared with literal: for 3 against 5 it is negative, so Lt, Le and Ne
// hold. Containing and Like are answered by evalCompare() before it gets here.
bool applyOp(FilterOp op, int c)
{
    switch (op) {
    case FilterOp::Eq: return c == 0;
    case FilterOp::Ne: return c != 0;
    case FilterOp::Lt: return c < 0;
    case FilterOp::Le: return c <= 0;
    case FilterOp::Gt: return c > 0;
    case FilterOp::Ge: return c >= 0;
    default: return false;
    }
}

template <class T> int cmp(const T& a, const T& b) { return a < b ? -1 : (b < a ? 1 : 0); }

// Letter case counts, unlike in containing, and the pattern must cover the whole value: A_%
// becomes A..* and accepts AB and ABC but not A or XAB. Other characters are escaped, so a dot or
// bracket in the pattern means itself.
bool likeMatch(const QString& value, const QString& pattern)
{
    QString rx;
    for (QChar c : pattern) {
        if (c == QLatin1Char('%')) rx += QStringLiteral(".*");
        else if (c == QLatin1Char('_')) rx += QLatin1Char('.');
        else rx += QRegularExpression::escape(QString(c));
    }
    QRegularExpression re(QRegularExpression::anchoredPattern(rx), QRegularExpression::DotMatchesEverythingOption);
    return re.match(value).hasMatch();
}

[[noreturn]] void badLiteral(const FilterNode& n)
{
    throw DataSetError(QStringLiteral("过滤条件中“%1”的值“%2”无效。").arg(n.field, n.literal));
}

// The literal is read before the null test, so one that does not suit the field raises even on a
// row where the field is null. In the typed cases a null field fails all six operators: with a
// money field PRICE null, PRICE <> 5 is false, yet not PRICE = 5 is true because Eval_Filter()
// turns the false around.
bool evalCompare(const FilterNode& n, const TField& f)
{
    if (n.op == FilterOp::Containing)
        return f.AsString().contains(n.literal, Qt::CaseInsensitive);
    if (n.op == FilterOp::Like)
        return likeMatch(f.AsString(), n.literal);
    switch (f.DataType()) {
    case TFieldType::Integer:
    case TFieldType::LargeInt:
    case TFieldType::Currency: {
        bool ok = false;
        // Whole numbers are compared as Currency too, so a literal with decimals can be set
        // against an integer field.
        Currency lit = Currency::fromString(n.literal, &ok);
        if (!ok) badLiteral(n);
        if (f.IsNull()) return false;
        return applyOp(n.op, cmp(f.AsCurrency(), lit));
    }
    case TFieldType::Float: {
        bool ok = false;
        double lit = n.literal.trimmed().toDouble(&ok);
        if (!ok) badLiteral(n);
        if (f.IsNull()) return false;
        return applyOp(n.op, cmp(f.AsFloat(), lit));
    }
    case TFieldType::Boolean: {
        QString l = n.literal.trimmed().toLower();
        bool lit;
        if (l == QLatin1String("true") || l == QLatin1String("1")) lit = true;
        else if (l == QLatin1String("false") || l == QLatin1String("0")) lit = false;
        else badLiteral(n);
        if (f.IsNull()) return false;
        return applyOp(n.op, cmp(int(f.AsBoolean()), int(lit)));
    }
    case TFieldType::Date: {
        bool ok = false;
        QDateTime lit = Parse_Date_Time_Text(n.literal, &ok);
        if (!ok) badLiteral(n);
        if (f.IsNull()) return false;
        // Only the day counts: a time of day in the literal is dropped before comparing.
        return applyOp(n.op, cmp(f.Value().toDate(), lit.date()));
    }
    case TFieldType::Time: {
        const QTime lit = Parse_Time_Text(n.literal);
        if (!lit.isValid()) badLiteral(n);
        if (f.IsNull()) return false;
        return applyOp(n.op, cmp(f.Value().toTime(), lit));
    }
    case TFieldType::DateTime: {
        bool ok = false;
        QDateTime lit = Parse_Date_Time_Text(n.literal, &ok);
        if (!ok) badLiteral(n);
        if (f.IsNull()) return false;
        return applyOp(n.op, cmp(f.AsDateTime(), lit));
    }
    default:
        // Text: exact, letter case counts; a null text reads as empty.
        return applyOp(n.op, f.AsString().compare(n.literal, Qt::CaseSensitive));
    }
}

} // namespace

std::shared_ptr<const FilterNode> Parse_Filter(const QString& text)
{
    if (text.trimmed().isEmpty()) return nullptr;
    try {
        return Parser(text).parse();
    } catch (const DataSetError&) {
        // The strict reading comes first, so correctly quoted texts keep their meaning. If the
        // lenient one does not match either, the first error goes on to the caller.
        if (NodePtr n = parseLenient(text)) return n;
        throw;
    }
}

// And and Or stop as soon as the left side decides. An unknown field or unsuitable literal on the
// right is therefore reported only for a row that gets that far.
bool Eval_Filter(const FilterNode& n, const TDataSet& ds)
{
    switch (n.kind) {
    case FilterNode::And: return Eval_Filter(*n.left, ds) && Eval_Filter(*n.right, ds);
    case FilterNode::Or: return Eval_Filter(*n.left, ds) || Eval_Filter(*n.right, ds);
    case FilterNode::Not: return !Eval_Filter(*n.left, ds);
    default: break;
    }
    TField* f = ds.FindField(n.field);
    if (!f) throw DataSetError(QStringLiteral("过滤条件中的字段“%1”不存在。").arg(n.field));
    if (n.kind == FilterNode::IsNull) return f->IsNull();
    if (n.kind == FilterNode::IsNotNull) return !f->IsNull();
    return evalCompare(n, *f);
}
