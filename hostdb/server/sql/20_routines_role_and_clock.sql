-- SET ROLE ... IDENTIFIED BY of the embedded database (hostdb/routines/RoleAndClock.cpp): the
-- password is checked against the salted hash kept in NORVA.CONFIG_BANCO_EMBUTIDO, in the form
-- hostdb/routines/PasswordHash.cpp writes ("pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>").
-- The server clock's shift is read by norva.ora_sysdate() (10_dialect_functions.sql).

-- pgcrypto's HMAC; a trusted extension, so the database owner may create it.
CREATE EXTENSION IF NOT EXISTS pgcrypto WITH SCHEMA public;

-- PBKDF2-HMAC-SHA256 of one block: the 32 bytes the stored text keeps. The running XOR is kept
-- as a bit string, whose # is one operation instead of 32 byte updates per round.
CREATE OR REPLACE FUNCTION norva.ora_pbkdf2_sha256(password bytea, salt bytea, iterations integer) RETURNS bytea
LANGUAGE plpgsql IMMUTABLE STRICT AS $$
DECLARE
    u bytea := public.hmac(salt || '\x00000001'::bytea, password, 'sha256');
    acc bit(256) := ('x' || encode(u, 'hex'))::bit(256);
BEGIN
    FOR i IN 2..iterations LOOP
        u := public.hmac(u, password, 'sha256');
        acc := acc # ('x' || encode(u, 'hex'))::bit(256);
    END LOOP;
    RETURN decode(lpad(to_hex(substring(acc FROM 1 FOR 64)::bigint), 16, '0')
               || lpad(to_hex(substring(acc FROM 65 FOR 64)::bigint), 16, '0')
               || lpad(to_hex(substring(acc FROM 129 FOR 64)::bigint), 16, '0')
               || lpad(to_hex(substring(acc FROM 193 FOR 64)::bigint), 16, '0'), 'hex');
END $$;

-- True when the password matches the stored text; a malformed text never matches.
CREATE OR REPLACE FUNCTION norva.ora_verify_password(password text, stored text) RETURNS boolean
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    parts text[] := regexp_match(stored, '^pbkdf2-sha256\$([0-9]{1,8})\$((?:[0-9a-fA-F]{2})+)\$((?:[0-9a-fA-F]{2})+)$');
BEGIN
    IF password IS NULL OR parts IS NULL OR parts[1]::integer < 1 OR parts[1]::integer > 10000000 THEN
        RETURN false;
    END IF;
    RETURN norva.ora_pbkdf2_sha256(convert_to(password, 'UTF8'), decode(parts[2], 'hex'), parts[1]::integer)
           = decode(parts[3], 'hex');
END $$;

-- ORA_SET_ROLE(role, password): what the dialect makes of SET ROLE ... IDENTIFIED BY. No
-- password set means the role cannot be enabled: there is no built-in password.
CREATE OR REPLACE FUNCTION norva.ora_set_role(role text, password text) RETURNS void
LANGUAGE plpgsql VOLATILE AS $$
DECLARE
    wanted text := upper(btrim(COALESCE(role, ''), E' \t\r\n'));
    stored text;
BEGIN
    IF wanted <> 'NORVA_USER' THEN
        RAISE EXCEPTION 'ORA-01919: role ''%'' does not exist', wanted;
    END IF;
    SELECT c.valor INTO stored FROM norva.config_banco_embutido c WHERE c.parametro = 'SENHA_PAPEL_NORVA_USER';
    IF stored IS NULL OR NOT norva.ora_verify_password(COALESCE(password, ''), stored) THEN
        RAISE EXCEPTION 'ORA-01979: missing or invalid password for role ''%''', wanted;
    END IF;
    PERFORM set_config('norva.session_role', wanted, false);
END $$;
