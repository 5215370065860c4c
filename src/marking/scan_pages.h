#pragma once

#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace cv {
class Mat;
}

/// The creator named in the review PDFs of the corrector: such a PDF is never read as a scan.
inline constexpr const char* ReviewPdfCreator = "quorvane-corrector";

/// What a scan file holds, by its first bytes (not its name).
enum class ScanFileKind { Pdf, Jpeg, Png, Tiff };

/// One page of the scans: a file and the page in it (a PDF or a TIFF holds many).
struct ScanPage {
    std::filesystem::path file;
    ScanFileKind kind = ScanFileKind::Jpeg;
    int page = 0;      ///< from 0, within the file
    int pageCount = 1; ///< the file's pages

    /// "escaneo.pdf:3" for the third page of a file of many, "foto.jpg" for a file of one.
    std::string label() const;
};

/// A file named for reading that holds no page that can be read, and why (Spanish).
struct ScanProblem {
    std::filesystem::path file;
    std::string reason;
};

struct ScanListing {
    std::vector<ScanPage> pages; ///< in the order given; a folder's files in name order
    std::vector<ScanProblem> problems;
};

/// The pages of these files and folders. A folder gives the scans in it and in its folders
/// (hidden names skipped, other files and the corrector's own review PDFs passed over in
/// silence); a file named here that is not a PDF, JPEG, PNG or TIFF, a review PDF, or a file
/// that cannot be opened, is a problem. The same file named twice counts
/// once. Page counts come from the files' headers: a PDF is opened, an image is not decoded.
ScanListing ListScanPages(std::span<const std::filesystem::path> inputs);

/// Loads pages as grey images at a resolution fit for reading: a PDF page rendered at
/// `pdfDpi`, an image decoded whole and scaled down when its longer side passes `maxSide`
/// (a JPEG through the decoder's own reduction first). Keeps the last PDF open, so one loader
/// per thread reads a many-page PDF without opening it again. Not for use by two threads.
class ScanPageLoader {
public:
    explicit ScanPageLoader(int pdfDpi = 150, int maxSide = 2600);
    ~ScanPageLoader();
    ScanPageLoader(const ScanPageLoader&) = delete;
    ScanPageLoader& operator=(const ScanPageLoader&) = delete;

    /// The page as 8-bit grey; empty, with `why` set (Spanish), when it cannot be read.
    bool load(const ScanPage& page, cv::Mat& grey, std::string& why);

private:
    struct OpenPdf;
    int m_pdfDpi;
    int m_maxSide;
    std::unique_ptr<OpenPdf> m_pdf;
};
