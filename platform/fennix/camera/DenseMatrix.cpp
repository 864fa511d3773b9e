#include "platform/fennix/camera/DenseMatrix.h"

#include <cmath>
#include <utility>
#include <vector>

CDenseMatrix::CDenseMatrix(double* data, int rows, int cols)
    : m_pData(data), m_nRows((unsigned short)rows), m_nCols((unsigned short)cols),
      m_bValid(data && rows > 0 && cols > 0 && rows <= 0xffff && cols <= 0xffff)
{
}

bool CDenseMatrix::Invert(CDenseMatrix& res) const
{
    if (!IsValid() || !res.IsValid() || m_nRows != m_nCols || res.m_nRows != m_nRows
        || res.m_nCols != m_nCols)
        return false;
    const int n = m_nRows;
    for (int i = 0; i < n * n; ++i)
        res.m_pData[i] = m_pData[i];
    std::vector<int> perm(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        perm[size_t(i)] = i;
    double product = 1.0;
    for (int r = 0; r < n; ++r) {
        int pc = r;
        for (int c = r + 1; c < n; ++c)
            if (std::fabs(res.At(r, c)) > std::fabs(res.At(r, pc)))
                pc = c;
        if (pc != r) {
            for (int k = 0; k < n; ++k)
                std::swap(res.At(k, r), res.At(k, pc));
            std::swap(perm[size_t(r)], perm[size_t(pc)]);
        }
        const double pivot = res.At(r, r);
        product *= pivot;
        if (std::fabs(product) < 1e-6)
            return false;
        res.At(r, r) = 1.0;
        for (int c = 0; c < n; ++c)
            res.At(r, c) /= pivot;
        for (int k = 0; k < n; ++k) {
            if (k == r)
                continue;
            const double f = res.At(k, r);
            if (f == 0.0)
                continue;
            res.At(k, r) = 0.0;
            for (int c = 0; c < n; ++c)
                res.At(k, c) -= f * res.At(r, c);
        }
    }
    // A column swap of the source is a row swap of the inverse.
    for (int r = 0; r < n; ++r) {
        if (perm[size_t(r)] == r)
            continue;
        int p = r + 1;
        while (p < n && perm[size_t(p)] != r)
            ++p;
        if (p >= n)
            continue;
        perm[size_t(p)] = perm[size_t(r)];
        for (int c = 0; c < n; ++c)
            std::swap(res.At(r, c), res.At(p, c));
        perm[size_t(r)] = r;
    }
    return true;
}

bool CDenseMatrix::Multiply(const CDenseMatrix& b, CDenseMatrix& res) const
{
    if (!IsValid() || !b.IsValid() || !res.IsValid() || m_nCols != b.m_nRows)
        return false;
    res.m_nRows = m_nRows;
    res.m_nCols = b.m_nCols;
    for (int r = 0; r < m_nRows; ++r)
        for (int c = 0; c < b.m_nCols; ++c) {
            double s = 0.0;
            for (int k = 0; k < m_nCols; ++k)
                s += At(r, k) * b.At(k, c);
            res.At(r, c) = s;
        }
    return true;
}
