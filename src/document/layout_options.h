#pragma once

/// The layout option boxes of the test screen.
struct LayoutOptions {
    bool TwoColumns = false;
    bool LineBetweenColumns = false; ///< has an effect only together with TwoColumns
    bool NarrowMargins = false;
    bool WithoutAnswers = false;
    /// For printing on one side of the paper: each version (and the key) starts on the next
    /// page, rather than on the next right-hand (odd) page.
    bool OneSided = false;
};
