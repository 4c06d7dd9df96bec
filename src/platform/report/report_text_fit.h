#pragma once
// Measuring a report's texts as the pages draw them: the font of an object,
// and a text broken into the lines its box holds. The layout measures in mm
// at the PDF files' resolution (600 dpi) and the printers' (1200 dpi), taking
// the wider; lines are broken a little short of the box, so that a device
// whose glyphs come out a shade wider still draws every line inside it.
#include "platform/report/report_template.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QList>
#include <QStringList>

QFont Report_Object_Font(const ReportTemplate& t, const ReportObject& o);

// A number wider than its box is drawn smaller, down to this share of its
// size, before it takes a second line.
inline constexpr double Report_Number_Min_Scale = 0.6;

class ReportTextMeasure {
public:
    explicit ReportTextMeasure(const ReportTemplate& t);

    // The text in the lines the object's box holds across: one line when it
    // fits (a number when it fits drawn smaller), else broken between words,
    // or anywhere in a word longer than the box. Each line keeps the blanks
    // and line break it ends with, so the lines joined give the text back.
    QStringList lines(const ReportObject& o, const QString& text);
    // The height in mm the lines take drawn one under the other.
    double height(const ReportObject& o, const QStringList& lines);
    // The lines as drawn: without the blanks they end with, one per line.
    static QString drawn(const QStringList& lines);

private:
    struct Device {
        QImage image;
        double dotsPerMm = 0;
    };
    struct Scaled_Metrics {
        QFontMetricsF metrics;
        double dotsPerMm = 0;
    };
    struct Face {
        QFont font;
        QList<Scaled_Metrics> metrics;   // one per resolution, the PDF's first
        // The widest figure (digits and their signs), the widest ASCII
        // character, the widest Chinese character or full-width sign, in mm.
        double figureMax = 0, asciiMax = 0, wideMax = 0;
        // The text's width in mm at the resolution that draws it widest.
        double width(const QString& text) const;
        // Whether the text is surely narrower than the width, without
        // measuring it: each character as wide as the widest of its kind
        // (false for characters of other kinds). Measuring every cell of a
        // long list would double its layout's time.
        bool surelyFits(const QString& text, double width) const;
    };
    const Face& face(const ReportObject& o);

    const ReportTemplate& m_t;
    QList<Device> m_devices;
    QHash<const ReportObject*, Face> m_faces;
};
