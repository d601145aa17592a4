// Sliders are shown from the store, never written through: a value is put on
// a slider with its signals blocked, and the caller runs the gesture's own
// store-and-send step when the slider had to move.
#pragma once

#include <QSignalBlocker>
#include <QSlider>

namespace kx::form {

// Shows value on slider without emitting anything. Returns whether the slider
// moved (a value beyond its range shows as the nearest end).
inline bool showOnSlider(QSlider *slider, int value)
{
    const int before = slider->value();
    const QSignalBlocker quiet(slider);
    slider->setValue(value);
    return slider->value() != before;
}

// A gesture's value through a slider's edit step: shows it, then runs
// edit(shown value) when the slider moved. Returns whether it moved.
template <class Edit> bool driveSlider(QSlider *slider, int value, Edit &&edit)
{
    if (!showOnSlider(slider, value))
        return false;
    edit(slider->value());
    return true;
}

} // namespace kx::form
