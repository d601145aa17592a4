// The main window is the one event filter of its fields, buttons and graph
// markers. It hands each event to the controllers that registered for the
// watched widget, in the order they registered; the first that takes the
// event ends its way.
#pragma once

#include <QHash>
#include <QObject>
#include <QVector>
#include <functional>

class QEvent;

namespace kx {

class EventRoute
{
public:
    virtual ~EventRoute() = default;
    // True when the event is taken (it then goes no further).
    virtual bool routeEvent(QObject *watched, QEvent *event) = 0;
};

class EventRouter
{
public:
    explicit EventRouter(QObject *filter) : filter_(filter) {}

    // Events of `watched` go to `to`, through the window's eventFilter.
    void route(QObject *watched, EventRoute *to)
    {
        auto &routes = table_[watched];
        if (routes.isEmpty())
            watched->installEventFilter(filter_);
        routes.append(to);
    }

    // `see` is shown every event of every watched widget first (it cannot
    // take one): for state that any release in the window must end.
    void observe(std::function<void(QObject *, QEvent *)> see) { observers_.append(std::move(see)); }

    bool dispatch(QObject *watched, QEvent *event) const
    {
        for (const auto &see : observers_)
            see(watched, event);
        const auto it = table_.constFind(watched);
        if (it == table_.constEnd())
            return false;
        for (EventRoute *r : *it)
            if (r->routeEvent(watched, event))
                return true;
        return false;
    }

private:
    QObject *filter_;
    QHash<QObject *, QVector<EventRoute *>> table_;
    QVector<std::function<void(QObject *, QEvent *)>> observers_;
};

} // namespace kx
