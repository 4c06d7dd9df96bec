#pragma once
// Client-side filter texts of datasets: a small expression language read into
// a tree and evaluated against the fields of the row under test. It is never
// passed to a database.
#include <QString>
#include <memory>

class TDataSet;
struct FilterNode;

// Reads a filter text; raises DataSetError when it cannot be read. An empty
// or blank text gives nullptr (every row passes).
std::shared_ptr<const FilterNode> Parse_Filter(const QString& text);
// Whether the dataset's row under test (the values its fields read now)
// passes. Raises DataSetError for an unknown field or a literal that does not
// suit its field.
bool Eval_Filter(const FilterNode& node, const TDataSet& ds);
