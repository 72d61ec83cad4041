-- An organization e-mail names one organization. The sign-up and the update
-- look the address up first; this index settles two of them racing for one
-- address. Organizations without an e-mail (NULL or empty) are not constrained.
CREATE UNIQUE INDEX IF NOT EXISTS uq_organizations_email
    ON organizations (email)
    WHERE email IS NOT NULL AND email <> '';
