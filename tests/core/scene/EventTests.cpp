/*
 * Checks which handlers an event calls when its subscriber list changes, either from inside a
 * running dispatch or because a subscribing component was destroyed. The first test records calls
 * in a vector, so the order is compared too; the second counts calls in the component itself.
 */
#include "core/scene/HeadlessScene.h"
#include "core/scene/Event.h"
#include "core/scene/TestComponents.h"

namespace cs::test {
namespace {

class Listener : public Component {
public:
    void OnChanged() { ++calls; if (onCall) onCall(); }
    int calls = 0;
    std::function<void()> onCall;
};

using Events = HeadlessScene;

TEST_F(Events, HandlersMayUnsubscribeThemselvesAndOthersDuringADispatch) {
    Event ev;
    std::vector<int> order;
    // Declared ahead of the first handler, which captures it by reference and reads the real
    // handle only when invoked.
    Event::Handle second = 0;
    Event::Handle first = ev.subscribe([&] {
        order.push_back(1);
        ev.unsubscribe(first);   // itself
        ev.unsubscribe(second);  // a later one: not called in this dispatch
    });
    second = ev.subscribe([&] { order.push_back(2); });
    ev.subscribe([&] {
        order.push_back(3);
        ev.subscribe([&] { order.push_back(4); });  // joins from the next dispatch
    });
    ev.invoke();
    EXPECT_EQ(order, (std::vector<int>{1, 3}));
    order.clear();
    ev.invoke();
    // This dispatch subscribes another 4, which again has to wait, so 4 appears once here and not
    // twice.
    EXPECT_EQ(order, (std::vector<int>{3, 4}));
}

TEST_F(Events, ADestroyedSubscriberIsNeverCalled) {
    Scene& s = load(R"({"scene": "Test", "objects": []})");
    Event ev;
    Listener& a = s.createObject("A").addComponent<Listener>();
    Listener& b = s.createObject("B").addComponent<Listener>();
    ev.subscribe(&a, &Listener::OnChanged);
    ev.subscribe(&b, &Listener::OnChanged);
    Ref<Listener> aRef = a, bRef = b;
    s.destroy(a.object());
    frames(1);
    ASSERT_FALSE(aRef);
    ev.invoke();
    EXPECT_EQ(bRef->calls, 1);
    EXPECT_EQ(ev.subscriberCount(), 1);
    ev.unsubscribeAll(*bRef);
    ev.invoke();
    EXPECT_EQ(bRef->calls, 1);
}

}  // namespace
}  // namespace cs::test
