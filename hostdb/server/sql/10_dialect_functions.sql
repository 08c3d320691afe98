-- Helpers the Oracle translation (platform/db/postgres/dialect) calls: schema norva, names ora_*.
--
-- Written here rather than taken from the orafce extension: CREATE EXTENSION orafce needs the
-- superuser, while these few functions install with the database owner's rights, and each one
-- does exactly what the ERP's statements expect of the Oracle function (orafce's names and
-- search_path tricks would shadow the server's own functions for every statement).

CREATE SCHEMA IF NOT EXISTS norva;

-- Oracle's one-row table.
CREATE TABLE IF NOT EXISTS public.dual (dummy varchar(1));
INSERT INTO public.dual (dummy) SELECT 'X' WHERE NOT EXISTS (SELECT 1 FROM public.dual);

-- The server's clock as a DATE (whole seconds) in the ERP database's time zone, the same for every
-- workstation whatever zone its session asks for: the zone set on the database (ALTER DATABASE
-- ... SET timezone), else the server's own (log_timezone, which no session changes). Shifted by
-- the setting the demo tool writes so that tests can put the server ahead or behind (a value
-- beyond a hundred years is ignored).
CREATE OR REPLACE FUNCTION norva.ora_sysdate() RETURNS timestamp(0)
LANGUAGE plpgsql STABLE AS $$
DECLARE
    shift double precision := 0;
    zone text;
BEGIN
    IF to_regclass('norva.config_banco_embutido') IS NOT NULL THEN
        BEGIN
            EXECUTE 'SELECT valor::double precision FROM norva.config_banco_embutido'
                    ' WHERE parametro = ''DESLOCAMENTO_RELOGIO_SEGUNDOS''' INTO shift;
        EXCEPTION WHEN invalid_text_representation THEN
            shift := 0;
        END;
    END IF;
    IF shift IS NULL OR abs(shift) > 100 * 365.25 * 86400 THEN
        shift := 0;
    END IF;
    SELECT substr(c, length('timezone=') + 1) INTO zone
      FROM pg_db_role_setting s, unnest(s.setconfig) c
     WHERE s.setrole = 0 AND lower(c) LIKE 'timezone=%'
       AND s.setdatabase = (SELECT oid FROM pg_database WHERE datname = current_database());
    zone := COALESCE(zone, current_setting('log_timezone'));
    RETURN ((now() AT TIME ZONE zone) + make_interval(secs => shift))::timestamp(0);
END $$;

-- TRUNC of a date (to the day or to a format's unit) and of a number. A parameter whose type the
-- statement does not tell arrives as text: the ERP truncates only dates given that way.
CREATE OR REPLACE FUNCTION norva.ora_trunc(d timestamp) RETURNS timestamp(0)
LANGUAGE sql IMMUTABLE AS $$ SELECT date_trunc('day', d) $$;
CREATE OR REPLACE FUNCTION norva.ora_trunc(d text) RETURNS timestamp(0)
LANGUAGE sql STABLE AS $$ SELECT date_trunc('day', d::timestamp) $$;
CREATE OR REPLACE FUNCTION norva.ora_trunc(d timestamp, unit text) RETURNS timestamp(0)
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    RETURN CASE
        WHEN upper(unit) IN ('DD', 'DDD', 'J') THEN date_trunc('day', d)
        WHEN upper(unit) IN ('MM', 'MON', 'MONTH', 'RM') THEN date_trunc('month', d)
        WHEN upper(unit) IN ('YYYY', 'YYY', 'YY', 'Y', 'YEAR', 'SYYYY', 'SYEAR') THEN date_trunc('year', d)
        WHEN upper(unit) = 'Q' THEN date_trunc('quarter', d)
        WHEN upper(unit) IN ('HH', 'HH12', 'HH24') THEN date_trunc('hour', d)
        WHEN upper(unit) = 'MI' THEN date_trunc('minute', d)
        -- The week starts on Sunday (Oracle's default territory); IW on Monday, as ISO's.
        WHEN upper(unit) IN ('DAY', 'DY', 'D') THEN date_trunc('day', d) - make_interval(days => extract(dow FROM d)::int)
        WHEN upper(unit) = 'IW' THEN date_trunc('week', d)
        -- WW and W: weeks counted from the first day of the year or of the month.
        WHEN upper(unit) = 'WW' THEN date_trunc('year', d) + make_interval(days => ((extract(doy FROM d)::int - 1) / 7) * 7)
        WHEN upper(unit) = 'W' THEN date_trunc('month', d) + make_interval(days => ((extract(day FROM d)::int - 1) / 7) * 7)
        WHEN unit IS NULL THEN NULL
        ELSE norva.ora_bad_format(unit)
    END;
END $$;
-- A bound date arrives as text.
CREATE OR REPLACE FUNCTION norva.ora_trunc(d text, unit text) RETURNS timestamp(0)
LANGUAGE sql STABLE AS $$ SELECT norva.ora_trunc(d::timestamp, unit) $$;
CREATE OR REPLACE FUNCTION norva.ora_bad_format(unit text) RETURNS timestamp
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    RAISE EXCEPTION 'ORA-01898: too many precision specifiers (TRUNC format %)', unit
        USING ERRCODE = '22007';
END $$;
CREATE OR REPLACE FUNCTION norva.ora_trunc(n numeric) RETURNS numeric
LANGUAGE sql IMMUTABLE AS $$ SELECT trunc(n) $$;
CREATE OR REPLACE FUNCTION norva.ora_trunc(n numeric, places integer) RETURNS numeric
LANGUAGE sql IMMUTABLE AS $$ SELECT trunc(n, places) $$;

-- ROUND of a date: half a unit or more goes up (a day at noon, a month on the 16th, a year on
-- 1 July, a quarter on the 16th of its second month, a week from Wednesday noon).
CREATE OR REPLACE FUNCTION norva.ora_round(d timestamp, unit text) RETURNS timestamp(0)
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    u text := upper(unit);
BEGIN
    RETURN CASE
        WHEN unit IS NULL THEN NULL
        WHEN u IN ('DD', 'DDD', 'J') THEN date_trunc('day', d + interval '12 hours')
        WHEN u IN ('MM', 'MON', 'MONTH', 'RM') THEN
            date_trunc('month', d) + CASE WHEN extract(day FROM d) >= 16 THEN interval '1 month' ELSE interval '0' END
        WHEN u IN ('YYYY', 'YYY', 'YY', 'Y', 'YEAR', 'SYYYY', 'SYEAR') THEN
            date_trunc('year', d) + CASE WHEN extract(month FROM d) >= 7 THEN interval '1 year' ELSE interval '0' END
        WHEN u = 'Q' THEN
            date_trunc('quarter', d) + CASE WHEN (extract(month FROM d)::int - 1) % 3 = 2
                                              OR ((extract(month FROM d)::int - 1) % 3 = 1 AND extract(day FROM d) >= 16)
                                            THEN interval '3 months' ELSE interval '0' END
        WHEN u IN ('HH', 'HH12', 'HH24') THEN date_trunc('hour', d + interval '30 minutes')
        WHEN u = 'MI' THEN date_trunc('minute', d + interval '30 seconds')
        WHEN u IN ('DAY', 'DY', 'D', 'IW', 'WW', 'W') THEN norva.ora_trunc(d + interval '3 days 12 hours', u)
        ELSE norva.ora_bad_format(unit)
    END;
END $$;
CREATE OR REPLACE FUNCTION norva.ora_round(d timestamp) RETURNS timestamp(0)
LANGUAGE sql IMMUTABLE AS $$ SELECT norva.ora_round(d, 'DD') $$;
CREATE OR REPLACE FUNCTION norva.ora_round(n numeric) RETURNS numeric
LANGUAGE sql IMMUTABLE AS $$ SELECT round(n) $$;
CREATE OR REPLACE FUNCTION norva.ora_round(n numeric, places integer) RETURNS numeric
LANGUAGE sql IMMUTABLE AS $$ SELECT round(n, places) $$;
-- A bound value arrives as text: alone it is a number, with a format a date.
CREATE OR REPLACE FUNCTION norva.ora_round(t text) RETURNS numeric
LANGUAGE sql IMMUTABLE AS $$ SELECT round(t::numeric) $$;
CREATE OR REPLACE FUNCTION norva.ora_round(d text, unit text) RETURNS timestamp(0)
LANGUAGE sql STABLE AS $$ SELECT norva.ora_round(d::timestamp, unit) $$;

-- NEXT_DAY: the first day named after d, its time kept; the name in English, whole or from its
-- first three letters on (what follows them is not read, as in Oracle).
CREATE OR REPLACE FUNCTION norva.ora_next_day(d timestamp, day_name text) RETURNS timestamp(0)
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    wanted integer := array_position(ARRAY['SUN', 'MON', 'TUE', 'WED', 'THU', 'FRI', 'SAT'],
                                     upper(left(trim(day_name), 3))) - 1;
BEGIN
    IF d IS NULL OR day_name IS NULL THEN
        RETURN NULL;
    END IF;
    IF wanted IS NULL OR (length(trim(day_name)) > 3 AND position(upper(trim(day_name)) IN
            'SUNDAY MONDAY TUESDAY WEDNESDAY THURSDAY FRIDAY SATURDAY') = 0) THEN
        RAISE EXCEPTION 'ORA-01846: not a valid day of the week' USING ERRCODE = '22007';
    END IF;
    RETURN d + make_interval(days => (wanted - extract(dow FROM d)::int + 6) % 7 + 1);
END $$;
CREATE OR REPLACE FUNCTION norva.ora_next_day(d text, day_name text) RETURNS timestamp(0)
LANGUAGE sql STABLE AS $$ SELECT norva.ora_next_day(d::timestamp, day_name) $$;

-- MONTHS_BETWEEN: whole months when both days are the same day of the month or both the last
-- day of theirs; else the rest in days (times included) over a month of 31 days.
CREATE OR REPLACE FUNCTION norva.ora_months_between(a timestamp, b timestamp) RETURNS numeric
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    months integer := (extract(year FROM a)::int - extract(year FROM b)::int) * 12
                      + extract(month FROM a)::int - extract(month FROM b)::int;
BEGIN
    IF a IS NULL OR b IS NULL THEN
        RETURN NULL;
    END IF;
    IF extract(day FROM a) = extract(day FROM b)
       OR (a::date = (date_trunc('month', a) + interval '1 month - 1 day')::date
           AND b::date = (date_trunc('month', b) + interval '1 month - 1 day')::date) THEN
        RETURN months;
    END IF;
    RETURN months + (extract(epoch FROM (a - date_trunc('month', a))) - extract(epoch FROM (b - date_trunc('month', b))))
                    / 86400 / 31;
END $$;
CREATE OR REPLACE FUNCTION norva.ora_months_between(a text, b text) RETURNS numeric
LANGUAGE sql STABLE AS $$ SELECT norva.ora_months_between(a::timestamp, b::timestamp) $$;

-- a / b computes as Oracle's NUMBER does, not the server's integer division (7 / 2 is 3.5): the
-- divisor with 40 decimal places makes the quotient keep them, about the precision of NUMBER.
CREATE OR REPLACE FUNCTION norva.ora_divisor(b numeric) RETURNS numeric
LANGUAGE sql IMMUTABLE AS $$ SELECT round(b, 40) $$;

-- GREATEST and LEAST are NULL when any argument is, as in Oracle (the server's skip NULLs).
CREATE OR REPLACE FUNCTION norva.ora_greatest(VARIADIC v anycompatiblearray) RETURNS anycompatible
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN array_position(v, NULL) IS NULL THEN (SELECT max(x) FROM unnest(v) x) END $$;
CREATE OR REPLACE FUNCTION norva.ora_least(VARIADIC v anycompatiblearray) RETURNS anycompatible
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN array_position(v, NULL) IS NULL THEN (SELECT min(x) FROM unnest(v) x) END $$;

-- REPLACE without a replacement removes the text searched; a NULL search changes nothing.
CREATE OR REPLACE FUNCTION norva.ora_replace(t text, search text, replacement text DEFAULT NULL) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN search IS NULL THEN t ELSE NULLIF(replace(t, search, COALESCE(replacement, '')), '') END $$;

-- TO_CHAR: the server's to_char reads Oracle's pictures (DD/MM/YYYY HH24:MI:SS, 09, FM...);
-- without one, a number prints as Oracle prints it (no trailing zeros) and a date in the ERP's
-- session format.
CREATE OR REPLACE FUNCTION norva.ora_to_char(n numeric) RETURNS text
LANGUAGE sql IMMUTABLE AS $$ SELECT regexp_replace(trim_scale(n)::text, '^(-?)0\.', '\1.') $$;
CREATE OR REPLACE FUNCTION norva.ora_to_char(d timestamp) RETURNS text
LANGUAGE sql IMMUTABLE AS $$ SELECT to_char(d, 'DD/MM/YYYY HH24:MI:SS') $$;
CREATE OR REPLACE FUNCTION norva.ora_to_char(t text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$ SELECT t $$;
CREATE OR REPLACE FUNCTION norva.ora_to_char(n numeric, picture text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$ SELECT NULLIF(to_char(n, picture), '') $$;
CREATE OR REPLACE FUNCTION norva.ora_to_char(d timestamp, picture text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$ SELECT NULLIF(to_char(d, picture), '') $$;

-- TO_DATE: any separator of the text matches any separator of the picture, as in Oracle.
CREATE OR REPLACE FUNCTION norva.ora_to_date(t text, picture text) RETURNS timestamp(0)
LANGUAGE sql STABLE AS $$ SELECT to_timestamp(NULLIF(t, ''), picture)::timestamp(0) $$;
CREATE OR REPLACE FUNCTION norva.ora_to_date(t text) RETURNS timestamp(0)
LANGUAGE sql STABLE AS $$ SELECT to_timestamp(NULLIF(t, ''), 'DD/MM/YYYY HH24:MI:SS')::timestamp(0) $$;

CREATE OR REPLACE FUNCTION norva.ora_to_number(t text) RETURNS numeric
LANGUAGE sql IMMUTABLE AS $$ SELECT trim(NULLIF(t, ''))::numeric $$;
CREATE OR REPLACE FUNCTION norva.ora_to_number(n numeric) RETURNS numeric
LANGUAGE sql IMMUTABLE AS $$ SELECT n $$;

CREATE OR REPLACE FUNCTION norva.ora_add_months(d timestamp, months numeric) RETURNS timestamp(0)
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    r timestamp;
BEGIN
    -- The last day of a month stays the last day, as in Oracle.
    r := CASE WHEN d::date = (date_trunc('month', d) + interval '1 month' - interval '1 day')::date
              THEN date_trunc('month', d + make_interval(months => trunc(months)::int))
                   + interval '1 month' - interval '1 day' + (d - date_trunc('day', d))
              ELSE d + make_interval(months => trunc(months)::int) END;
    -- No year before 1 or after 9999, as the embedded database refuses it.
    IF r < TIMESTAMP '0001-01-01 00:00:00' OR r >= TIMESTAMP '10000-01-01 00:00:00' THEN
        RAISE EXCEPTION 'ORA-01841: year out of range' USING ERRCODE = '22008';
    END IF;
    RETURN r;
END $$;
CREATE OR REPLACE FUNCTION norva.ora_last_day(d timestamp) RETURNS timestamp(0)
LANGUAGE sql IMMUTABLE AS $$
    SELECT date_trunc('month', d) + interval '1 month' - interval '1 day' + (d - date_trunc('day', d)) $$;

-- SUBSTR counts from the end for a negative start and gives NULL for an empty result.
CREATE OR REPLACE FUNCTION norva.ora_substr(t text, start numeric, len numeric DEFAULT NULL) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT NULLIF(CASE WHEN len IS NOT NULL AND len < 1 THEN NULL
                       ELSE substr(t, CASE WHEN start < 0 THEN greatest(length(t) + trunc(start)::int + 1, 1)
                                           WHEN start = 0 THEN 1 ELSE trunc(start)::int END,
                                   COALESCE(trunc(len)::int, length(t) + 1)) END, '') $$;
-- INSTR from a position (from the end when negative) to the given occurrence.
CREATE OR REPLACE FUNCTION norva.ora_instr(t text, part text, start numeric DEFAULT 1, occurrence numeric DEFAULT 1)
RETURNS integer
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    n integer := length(t);
    m integer := length(part);
    pos integer := trunc(start)::int;
    wanted integer := trunc(occurrence)::int;
    found integer := 0;
    step integer;
    i integer;
BEGIN
    IF t IS NULL OR part IS NULL OR start IS NULL OR occurrence IS NULL THEN
        RETURN NULL;
    END IF;
    IF pos = 0 THEN
        RETURN 0;
    END IF;
    IF wanted < 1 THEN
        RAISE EXCEPTION 'ORA-01428: argument ''%'' is out of range', wanted USING ERRCODE = '22003';
    END IF;
    -- Forwards from the position, or backwards from as far from the end.
    step := CASE WHEN pos > 0 THEN 1 ELSE -1 END;
    i := CASE WHEN pos > 0 THEN pos ELSE least(n + pos + 1, n - m + 1) END;
    WHILE i >= 1 AND i + m - 1 <= n LOOP
        IF substr(t, i, m) = part THEN
            found := found + 1;
            IF found = wanted THEN
                RETURN i;
            END IF;
        END IF;
        i := i + step;
    END LOOP;
    RETURN 0;
END $$;

-- (A function's declared timestamp(0) does not round what it returns: each one casts itself.)
-- date + days and date - days keep a date, as in Oracle; the server has no such operators of
-- its own, so these cannot shadow one. They live in public, which every search path holds.
CREATE OR REPLACE FUNCTION norva.ora_add_days(d timestamp, days numeric) RETURNS timestamp(0)
LANGUAGE sql IMMUTABLE AS $$ SELECT (d + make_interval(secs => days * 86400))::timestamp(0) $$;
CREATE OR REPLACE FUNCTION norva.ora_add_days(days numeric, d timestamp) RETURNS timestamp(0)
LANGUAGE sql IMMUTABLE AS $$ SELECT (d + make_interval(secs => days * 86400))::timestamp(0) $$;
CREATE OR REPLACE FUNCTION norva.ora_subtract_days(d timestamp, days numeric) RETURNS timestamp(0)
LANGUAGE sql IMMUTABLE AS $$ SELECT (d - make_interval(secs => days * 86400))::timestamp(0) $$;
-- a - b where a is a date by construction (SYSDATE, TRUNC, TO_DATE, ...): date - date gives the
-- days between as a number, as in Oracle. The server's own timestamp - timestamp gives an interval
-- and wins over any operator of the same types, so the translator calls this one by name.
CREATE OR REPLACE FUNCTION norva.ora_minus(a timestamp, b timestamp) RETURNS numeric
LANGUAGE sql IMMUTABLE AS $$ SELECT trim_scale(extract(epoch FROM a - b) / 86400) $$;
CREATE OR REPLACE FUNCTION norva.ora_minus(a timestamp, days numeric) RETURNS timestamp(0)
LANGUAGE sql IMMUTABLE AS $$ SELECT norva.ora_subtract_days(a, days) $$;
CREATE OR REPLACE FUNCTION norva.ora_minus(a numeric, b numeric) RETURNS numeric
LANGUAGE sql IMMUTABLE AS $$ SELECT a - b $$;

DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_operator o JOIN pg_namespace s ON s.oid = o.oprnamespace
                    WHERE s.nspname = 'public' AND o.oprname = '+'
                      AND o.oprleft = 'timestamp'::regtype AND o.oprright = 'numeric'::regtype) THEN
        CREATE OPERATOR public.+ (LEFTARG = timestamp, RIGHTARG = numeric, FUNCTION = norva.ora_add_days);
        CREATE OPERATOR public.+ (LEFTARG = numeric, RIGHTARG = timestamp, FUNCTION = norva.ora_add_days);
        CREATE OPERATOR public.- (LEFTARG = timestamp, RIGHTARG = numeric, FUNCTION = norva.ora_subtract_days);
    END IF;
END $$;
