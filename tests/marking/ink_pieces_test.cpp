// The shape of the ink inside a circle of a 1-bit scan, on hand-drawn pixels.

#include "marking/page_reading.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <functional>
#include <vector>

namespace {

TEST(InkPiecesIn, TellsThinFragmentsFromASolidSpeck) {
    // A disc of radius 8 pixels around (20, 20) on white paper (255), ink black (0).
    const cv::Point2d centre(20, 20);
    struct Case {
        const char* what;
        std::function<void(cv::Mat&)> draw;
        int pieces;
        bool solid;
    };
    const std::vector<Case> cases = {
        {"paper", [](cv::Mat&) {}, 0, false},
        {"the printed letter's pixel", [](cv::Mat& m) { m.at<unsigned char>(20, 21) = 0; }, 1,
         false},
        {"a speck three pixels across",
         [](cv::Mat& m) { cv::rectangle(m, cv::Rect(15, 22, 3, 3), 0, cv::FILLED); }, 1, true},
        {"a light pen's fragments: three short dashes",
         [](cv::Mat& m) {
             cv::line(m, {14, 16}, {16, 14}, 0);
             cv::line(m, {18, 22}, {21, 19}, 0);
             cv::line(m, {23, 25}, {25, 23}, 0);
         },
         3, false},
        {"a stroke two pixels wide across the disc",
         [](cv::Mat& m) { cv::rectangle(m, cv::Rect(13, 19, 15, 2), 0, cv::FILLED); }, 1, false},
        {"the printed outline, outside the disc",
         [](cv::Mat& m) {
             cv::circle(m, {20, 20}, 11, 0, 2);
         },
         0, false},
    };
    for (const Case& c : cases) {
        cv::Mat page(40, 40, CV_8U, cv::Scalar(255));
        c.draw(page);
        const InkPieces found = InkPiecesIn(page, centre, 8);
        EXPECT_EQ(found.pieces, c.pieces) << c.what;
        EXPECT_EQ(found.solid, c.solid) << c.what;
    }
    // A disc that runs off the image is not measured.
    const cv::Mat page(40, 40, CV_8U, cv::Scalar(255));
    EXPECT_EQ(InkPiecesIn(page, {5, 20}, 8).pieces, -1);
}

} // namespace
