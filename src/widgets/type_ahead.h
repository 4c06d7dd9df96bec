#pragma once
// A combo box that looks its entries up as they are typed instead of
// holding a whole table: the box keeps its first entry ("所有商品"), and a
// moment after each change of the typed text it asks the look-up for the
// entries that match (a few, read through an index) and offers them in a
// list under the box, the way the till's hit list finds items. What is
// typed stays what the box holds; a chosen entry replaces it.
#include <QComboBox>
#include <QString>
#include <QStringList>
#include <functional>

class QCompleter;
class QStringListModel;
class QTimer;

// The entries the look-up offers at most.
inline constexpr int Type_Ahead_Entries = 20;

class Type_Ahead : public QObject {
    Q_OBJECT
public:
    using Lookup = std::function<QStringList(const QString& typed)>;
    // Makes combo editable, keeps only its first entry (firstEntry) and
    // looks entries up with lookup after each change of the text.
    Type_Ahead(QComboBox* combo, const QString& firstEntry, Lookup lookup);
    // Looks the entries of the present text up now (tests; the timer's work).
    void Refresh();
    // The entries last offered.
    QStringList Entries() const { return m_entries; }

private:
    QComboBox* m_combo;
    QString m_first;
    Lookup m_lookup;
    QTimer* m_timer;
    QCompleter* m_completer;
    QStringListModel* m_model;
    QStringList m_entries;
    QString m_looked;   // the text whose entries are offered
};

// The type-ahead of a combo (null when it has none).
Type_Ahead* Type_Ahead_Of(QComboBox* combo);
