#pragma once

/// The four layout option boxes of the test screen.
struct LayoutOptions {
    bool TwoColumns = false;
    bool LineBetweenColumns = false; ///< has an effect only together with TwoColumns
    bool NarrowMargins = false;
    bool WithoutAnswers = false;
};
