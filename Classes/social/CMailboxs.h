// The mailbox model. For now it keeps which mails are new and its periodic
// mail check on the clock.
#pragma once

#include <vector>

#include "base/Singleton.h"

class CMailboxs {
public:
    // The model, created on first use; it adds a repeating 2-second clock
    // observer for the mail check when the clock runs.
    static CMailboxs* Self();
    // Removes the clock observer, deletes the mails and the model.
    static void reset();

    // True when any mail in the box is new.
    bool haveNewMailInMailBox() const;

    // The mails' new marks, in box order.
    void setMails(std::vector<bool> newMarks) { newMarks_ = std::move(newMarks); }
    unsigned int getClockObserver() const { return clockObserver_; }

private:
    friend class hollin::Singleton<CMailboxs>;
    CMailboxs();
    ~CMailboxs();
    std::vector<bool> newMarks_;
    unsigned int clockObserver_ = 0;
};
