/*
 * Keeps a per-thread stack of event deliveries: Enter pushes, Leave pops, and the queries read its
 * depth or its top.
 */
#include "support/watched_application.h"

#include <QEvent>
#include <QPointer>

#include <vector>

namespace {

struct Delivery {
    // Turns null if a handler deletes the receiver mid-delivery.
    QPointer<QObject> receiver;
    int type;
};

thread_local std::vector<Delivery> t_deliveries;

} // namespace

void Watched_Deliveries::Enter(QObject* receiver, const QEvent* event)
{
    t_deliveries.push_back(Delivery{receiver, int(event->type())});
}

// Needs an unmatched Enter on the same thread: popping an empty vector is undefined.
void Watched_Deliveries::Leave() { t_deliveries.pop_back(); }

int Watched_Deliveries::Delivering() { return int(t_deliveries.size()); }

QObject* Watched_Deliveries::Delivered_To() { return t_deliveries.empty() ? nullptr : t_deliveries.back().receiver.data(); }

int Watched_Deliveries::Delivered_Type() { return t_deliveries.empty() ? 0 : t_deliveries.back().type; }
