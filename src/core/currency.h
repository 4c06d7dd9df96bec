#pragma once
// Fixed-point money: a 64-bit integer scaled by 10,000 (four decimals), the
// way D_MONEY (NUMERIC(18,4)) columns hold it.
#include <QString>
#include <QVariant>
#include <cstdint>
#include <compare>

// Raises the error of a figure beyond the range of money (a DbError with
// its Chinese sentence): the operation that raised it is refused, and a
// document being written is rolled back.
[[noreturn]] void Money_Out_Of_Range();

class Currency {
public:
    static constexpr std::int64_t Scale = 10000;

    constexpr Currency() = default;
    static constexpr Currency fromRaw(std::int64_t raw) { Currency c; c.m_raw = raw; return c; }
    static constexpr Currency fromInt(std::int64_t units) { return fromRaw(units * Scale); }
    // Rounds half to even to four decimals (a computed value stored into money).
    // Not-a-number, infinities and values beyond the 64-bit range give 0.
    static Currency fromDouble(double value);
    // Parses plain or exponent notation ("12.5", "-3", "1e-04"); rounds to four
    // decimals half away from zero. ok is false (and the result 0) for text
    // that is not a number and for a number beyond the 64-bit range.
    static Currency fromString(const QString& text, bool* ok = nullptr);
    // From a database or dataset value (string, double, integer, Currency).
    static Currency fromVariant(const QVariant& value);

    constexpr std::int64_t raw() const { return m_raw; }
    double toDouble() const { return double(m_raw) / double(Scale); }
    // Plain text with exactly four decimals: "-12.5000".
    QString toString() const;
    // Plain text without trailing zeros: "12.5", "3".
    QString toPlainString() const;
    QVariant toVariant() const;

    constexpr bool isZero() const { return m_raw == 0; }
    // Every sum, difference, product and quotient either fits or raises
    // Money_Out_Of_Range: a figure beyond the range never wraps into a wrong
    // one that a document would store.
    constexpr Currency operator-() const { return Currency() - *this; }
    constexpr Currency operator+(Currency o) const
    {
        std::int64_t r = 0;
        if (__builtin_add_overflow(m_raw, o.m_raw, &r)) Money_Out_Of_Range();
        return fromRaw(r);
    }
    constexpr Currency operator-(Currency o) const
    {
        std::int64_t r = 0;
        if (__builtin_sub_overflow(m_raw, o.m_raw, &r)) Money_Out_Of_Range();
        return fromRaw(r);
    }
    Currency& operator+=(Currency o) { return *this = *this + o; }
    Currency& operator-=(Currency o) { return *this = *this - o; }
    // Products and quotients round half to even to four decimals (128-bit intermediate).
    Currency operator*(Currency o) const;
    Currency operator/(Currency o) const;
    constexpr auto operator<=>(const Currency&) const = default;

private:
    std::int64_t m_raw = 0;
};

Q_DECLARE_METATYPE(Currency)
