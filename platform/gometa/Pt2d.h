#pragma once

class CMatrix2d;

// A point or vector in document units (Y up). Plain value type.
class Pt2d
{
public:
    double x = 0.0;
    double y = 0.0;

    Pt2d() = default;
    Pt2d(double px, double py) : x(px), y(py) {}

    void Set(double px, double py) { x = px; y = py; }

    Pt2d operator+(const Pt2d& p) const { return Pt2d(x + p.x, y + p.y); }
    Pt2d operator-(const Pt2d& p) const { return Pt2d(x - p.x, y - p.y); }
    Pt2d operator-() const { return Pt2d(-x, -y); }
    Pt2d operator*(double s) const { return Pt2d(x * s, y * s); }
    // Division by (nearly) zero leaves the point as it is rather than making infinities.
    Pt2d operator/(double s) const;
    Pt2d& operator+=(const Pt2d& p) { x += p.x; y += p.y; return *this; }
    Pt2d& operator-=(const Pt2d& p) { x -= p.x; y -= p.y; return *this; }
    Pt2d& operator*=(double s) { x *= s; y *= s; return *this; }
    Pt2d& operator/=(double s) { *this = *this / s; return *this; }
    bool operator==(const Pt2d& p) const { return x == p.x && y == p.y; }
    bool operator!=(const Pt2d& p) const { return !(*this == p); }

    // Point times matrix: the transformed point.
    Pt2d operator*(const CMatrix2d& m) const;
    Pt2d& operator*=(const CMatrix2d& m);

    double Length() const;
    double Distance(const Pt2d& p) const;
    // |dx| + |dy|: a cheap distance measure for gap tests.
    double FabsDist(const Pt2d& p) const;
    // Makes the vector unit length; 0 (and unchanged) for a zero vector.
    int Normalize();
    // Direction of the vector from the origin, radians in (-pi, pi]; 0 for the zero vector.
    double GetAngle() const;
    // Angle of this point about a centre, radians in (-pi, pi].
    double GetAngle(const Pt2d& centre) const;
    // Turns the vector about the origin, counter-clockwise for positive angles.
    void Rotate(double angle);
    void Rotate(const Pt2d& centre, double angle);

    double Dot(const Pt2d& p) const { return x * p.x + y * p.y; }
    double Cross(const Pt2d& p) const { return x * p.y - y * p.x; }
};

inline Pt2d operator*(double s, const Pt2d& p) { return p * s; }

// Signed angle in radians that turns v1 onto v2 (counter-clockwise positive), in (-pi, pi].
double GetVectAng_2D(const Pt2d& v1, const Pt2d& v2);
// Rotates the two-double vector in place, counter-clockwise for positive angles.
void VectorRotate_2D(double vec[2], double angle);
