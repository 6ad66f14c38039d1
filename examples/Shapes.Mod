MODULE Shapes; (* The figures of a drawing and what each kind knows about itself *)

  IMPORT G := Geometry, Names;

  CONST
    Filled* = 0; Outlined* = 1; Hidden* = 2; (* elements of a shape's style *)
    Percent = 100;

  TYPE
    Shape* = POINTER TO ShapeDesc;
    AreaProc* = PROCEDURE (s: Shape): INTEGER;
    ShapeDesc* = RECORD
      id*, layer*: INTEGER;
      name*: Names.Name;
      pos*: G.Point;    (* the centre of a circle, the lower left corner of a rectangle *)
      style*: SET;
      area*: AreaProc;  (* set by the constructor of each kind *)
      next*: Shape
    END;

    Circle* = POINTER TO CircleDesc;
    CircleDesc* = RECORD (ShapeDesc) radius*: INTEGER END;
    Rect* = POINTER TO RectDesc;
    RectDesc* = RECORD (ShapeDesc) w*, h*: INTEGER END;
    (* A rectangle whose sides stay equal; Scale keeps them so. *)
    Square* = POINTER TO SquareDesc;
    SquareDesc* = RECORD (RectDesc) END;

  VAR serial: INTEGER; (* the id of the last shape made *)

  PROCEDURE Init(s: Shape; name: ARRAY OF CHAR; x, y: INTEGER; area: AreaProc);
  BEGIN
    INC(serial); s.id := serial; s.layer := 0;
    Names.Copy(name, s.name); G.SetPoint(s.pos, x, y);
    s.style := {Outlined}; s.area := area; s.next := NIL
  END Init;

  PROCEDURE CircleArea(s: Shape): INTEGER;
    VAR r: INTEGER;
  BEGIN r := s(Circle).radius
    RETURN r * r * 355 DIV 113 (* pi, near enough for whole units *)
  END CircleArea;

  PROCEDURE RectArea(s: Shape): INTEGER;
    RETURN s(Rect).w * s(Rect).h
  END RectArea;

  PROCEDURE NewCircle*(name: ARRAY OF CHAR; x, y, radius: INTEGER): Circle;
    VAR c: Circle;
  BEGIN NEW(c); Init(c, name, x, y, CircleArea); c.radius := radius
    RETURN c
  END NewCircle;

  PROCEDURE NewRect*(name: ARRAY OF CHAR; x, y, w, h: INTEGER): Rect;
    VAR r: Rect;
  BEGIN NEW(r); Init(r, name, x, y, RectArea); r.w := w; r.h := h
    RETURN r
  END NewRect;

  PROCEDURE NewSquare*(name: ARRAY OF CHAR; x, y, side: INTEGER): Square;
    VAR q: Square;
  BEGIN NEW(q); Init(q, name, x, y, RectArea); q.w := side; q.h := side; INCL(q.style, Filled)
    RETURN q
  END NewSquare;

  (* Grows or shrinks a shape about its position; 100 percent leaves it alone. *)
  PROCEDURE Scale*(s: Shape; percent: INTEGER);
  BEGIN
    CASE s OF
      Circle: s.radius := s.radius * percent DIV Percent
    | Square: s.w := s.w * percent DIV Percent; s.h := s.w
    | Rect: s.w := s.w * percent DIV Percent; s.h := s.h * percent DIV Percent
    END
  END Scale;

  PROCEDURE Bounds*(s: Shape; VAR b: G.Box);
    VAR r, w, h: INTEGER;
  BEGIN
    IF s IS Circle THEN
      r := s(Circle).radius; w := 2 * r; h := w;
      G.SetPoint(b.min, s.pos.x - r, s.pos.y - r)
    ELSE w := s(Rect).w; h := s(Rect).h; b.min := s.pos
    END;
    G.SetPoint(b.max, b.min.x + w, b.min.y + h)
  END Bounds;

  PROCEDURE KindName*(s: Shape; VAR kind: ARRAY OF CHAR);
  BEGIN (* Square before Rect: (* every square is a rectangle too *) *)
    IF s IS Circle THEN Names.Copy("circle", kind)
    ELSIF s IS Square THEN Names.Copy("square", kind)
    ELSIF s IS Rect THEN Names.Copy("rectangle", kind)
    ELSE Names.Copy("shape", kind)
    END
  END KindName;

  PROCEDURE SetStyle*(s: Shape; style: SET);
  BEGIN s.style := style * {Filled .. Hidden}
  END SetStyle;

BEGIN serial := 0
END Shapes.
