// A first-in first-out queue over one growing buffer: unlike std::deque it keeps its storage when it
// runs empty, so that a steady stream of messages allocates nothing once the queue has grown.
#pragma once
#include <cstddef>
#include <vector>

namespace win {

template <typename T>
class FifoQueue {
public:
    bool empty() const { return head_ == items_.size(); }
    std::size_t size() const { return items_.size() - head_; }
    T& front() { return items_[head_]; }
    void push_back(const T& item) { items_.push_back(item); }
    void pop_front() {
        ++head_;
        if (empty()) {
            items_.clear();
            head_ = 0;
        }
    }
    template <typename Predicate>
    void erase_if(Predicate remove) {
        items_.erase(items_.begin(), items_.begin() + std::ptrdiff_t(head_));
        head_ = 0;
        std::erase_if(items_, remove);
    }

private:
    std::vector<T> items_;
    std::size_t head_ = 0;
};

}  // namespace win
