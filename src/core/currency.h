#pragma once
// Fixed-point money: a 64-bit integer scaled by 10,000 (four decimals), the
// way D_MONEY (NUMERIC(18,4)) columns hold it.
#include <QString>
#include <QVariant>
#include <cstdint>
#include <compare>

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
    constexpr Currency operator-() const { return fromRaw(-m_raw); }
    constexpr Currency operator+(Currency o) const { return fromRaw(m_raw + o.m_raw); }
    constexpr Currency operator-(Currency o) const { return fromRaw(m_raw - o.m_raw); }
    Currency& operator+=(Currency o) { m_raw += o.m_raw; return *this; }
    Currency& operator-=(Currency o) { m_raw -= o.m_raw; return *this; }
    // Products and quotients round half to even to four decimals (128-bit intermediate).
    Currency operator*(Currency o) const;
    Currency operator/(Currency o) const;
    constexpr auto operator<=>(const Currency&) const = default;

private:
    std::int64_t m_raw = 0;
};

Q_DECLARE_METATYPE(Currency)
