#pragma once

namespace kiv::studio {

// Up while a task that awaits runs, so that a second start of it while the
// first still awaits can be turned away; down again however the task ends.
class BusyMark {
  public:
    explicit BusyMark(bool& busy) : busy_(busy) { busy_ = true; }
    ~BusyMark() { busy_ = false; }
    BusyMark(const BusyMark&) = delete;
    BusyMark& operator=(const BusyMark&) = delete;

  private:
    bool& busy_;
};

}  // namespace kiv::studio
