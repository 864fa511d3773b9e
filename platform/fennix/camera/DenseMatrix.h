#pragma once

// A matrix view in row order over doubles it does not own. Sizes are at most 65535.
class CDenseMatrix
{
public:
    CDenseMatrix(double* data, int rows, int cols);
    virtual ~CDenseMatrix() = default;

    // Copies this square matrix into result and inverts it there by Gauss-Jordan elimination
    // with column pivoting. False when either is not valid, this is not square, result has
    // another size, or the running product of the pivots falls below 1e-6 in magnitude
    // (the matrix counts as singular; result is then undefined).
    bool Invert(CDenseMatrix& result) const;
    // result := this x b. False unless all three are valid and the sizes fit; result takes
    // this's rows and b's columns (its array must hold them).
    bool Multiply(const CDenseMatrix& b, CDenseMatrix& result) const;

    double& At(int r, int c) { return m_pData[r * m_nCols + c]; }
    double At(int r, int c) const { return m_pData[r * m_nCols + c]; }
    int Rows() const { return m_nRows; }
    int Cols() const { return m_nCols; }
    bool IsValid() const { return m_bValid != 0; }

private:
    double* m_pData;
    unsigned short m_nRows;
    unsigned short m_nCols;
    int m_bValid;
};
